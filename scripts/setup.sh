#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12 or Ubuntu (as root, or through sudo): the one
# package list of the project. Installs only what is missing.
#
# Usage: bash scripts/setup.sh [run]
#   run: only what scripts/run.sh needs (the Windows build, and Wine on the user's display or Xvfb)
set -euo pipefail

run_packages=(
  cmake make g++ nasm                                                # the build, its tools, the 16-bit library
  g++-mingw-w64-i686 binutils-mingw-w64-i686                         # the Windows binaries
  wine wine32                                                        # running them (32-bit prefix)
  fonts-wine                                                         # Wine's own fonts, copied into each prefix
  xvfb imagemagick                                                   # a display when there is none, a screenshot
)
test_packages=(
  clang libclang-rt-14-dev libgtest-dev googletest                   # host tests, fuzzing
  wine64 wine64-tools                                                # winedump and the rest of Wine
  icoutils file liblnk-utils                                         # resources, binary and link checks
  xdotool x11-utils xauth                                            # the tests' display
  zip unzip mtools xorriso                                           # the release and its checks
  qemu-system-x86                                                    # starting the floppy image on a PC
)

case ${1:-} in
  run) packages=("${run_packages[@]}") ;;
  "") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: bash scripts/setup.sh [run]" >&2; exit 2 ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
# wine32 is an i386 package.
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then $sudo dpkg --add-architecture i386; fi
  $sudo apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
