#!/usr/bin/env bash
# Installs what the builds and tests need on Debian 12 or Ubuntu (as root, or through sudo).
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev libgtest-dev googletest   # host build, tests, fuzzing
  g++-mingw-w64-i686 binutils-mingw-w64-i686 nasm                    # the Windows binaries
  wine wine32 wine64 wine64-tools                                    # running them (32-bit prefix)
  fonts-wine                                                         # Wine's own fonts, copied into each prefix
  icoutils imagemagick file liblnk-utils                             # resources, binary and link checks
  xvfb xdotool x11-utils xauth                                       # a display for Wine
  zip unzip mtools xorriso                                           # the release and its checks
)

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
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
