#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12 or Ubuntu (as root, or through sudo): the one
# package list of the project. Installs only what is missing.
#
# Usage: bash scripts/setup.sh [run|release]
#   run: only what scripts/run.sh needs (the Windows build, and Wine on the user's display or Xvfb)
#   release: only what scripts/release.sh needs (the Windows build and the three containers)
set -euo pipefail

build_packages=(
  cmake make g++ nasm                                                # the build, its tools, the 16-bit library
  g++-mingw-w64-i686 binutils-mingw-w64-i686                         # the Windows binaries
)
run_packages=(
  wine wine32                                                        # running them (32-bit prefix)
  fonts-wine                                                         # Wine's own fonts, copied into each prefix
  xvfb imagemagick                                                   # a display when there is none, a screenshot
)
release_packages=(
  zip mtools xorriso                                                 # the zip, the floppy and the CD image
)
test_packages=(
  clang libclang-rt-14-dev libgtest-dev googletest                   # host tests, fuzzing
  llvm-14 python3                                                    # the fuzz corpus's line coverage
  wine64 wine64-tools                                                # winedump and the rest of Wine
  icoutils file liblnk-utils                                         # resources, binary and link checks
  xdotool x11-utils xauth                                            # the tests' display
  unzip python3                                                      # reading the release back, its INF too
  qemu-system-x86                                                    # starting the floppy image on a PC
  locales                                                            # the Japanese locale of the code page 932 check
)

case ${1:-} in
  run) packages=("${build_packages[@]}" "${run_packages[@]}") ;;
  release) packages=("${build_packages[@]}" "${release_packages[@]}") ;;
  "") packages=("${build_packages[@]}" "${run_packages[@]}" "${release_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: bash scripts/setup.sh [run|release]" >&2; exit 2 ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  # wine32 is an i386 package.
  if [[ " ${missing[*]} " == *" wine32 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
