#!/usr/bin/env bash
# Builds the shell restart probe with MinGW and runs it in a Windows 98 prefix of its own, in
# Wine's virtual desktop with its taskbar, under Xvfb; prints what it saw. Not part of the test
# command: docs/wine-differences.md lists what it shows.
# Usage: tests/wine/probes/shell-restart-probe.sh [WORK_DIR]   (default build/shell-restart-probe)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(realpath -m "${1:-$here/../../../build/shell-restart-probe}")
mkdir -p "$work"
i686-w64-mingw32-g++ -O1 -static -static-libgcc -static-libstdc++ -mwindows \
    -o "$work/probe.exe" "$here/shell-restart-probe.cpp"
source "$here/../lib.sh"
wine_prefix_create "$work/prefix"
wine_display_start own
wine_set_version win98
cd "$work"
rm -f probe.txt
WINEDEBUG=-all timeout 60 wine explorer /desktop=probe,800x600 probe.exe </dev/null >/dev/null 2>&1 || true
cat probe.txt
