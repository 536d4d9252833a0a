#!/usr/bin/env bash
# Builds a probe (NAME.cpp beside this script) with MinGW and runs it in a Windows 98 prefix of its
# own under Xvfb; prints what it wrote to probe.txt. Not part of the test command: winsim pins the
# answers.
# Usage: tests/wine/probes/run-probe.sh NAME [WORK_DIR]   (default build/NAME)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=${1:?probe name, for example modal-probe}
work=$(realpath -m "${2:-$here/../../../build/$name}")
mkdir -p "$work"
i686-w64-mingw32-g++ -O1 -static -static-libgcc -static-libstdc++ -mwindows \
    -o "$work/probe.exe" "$here/$name.cpp"
source "$here/../lib.sh"
wine_prefix_create "$work/prefix"
wine_display_start own
wine_set_version win98
cd "$work"
rm -f probe.txt
WINEDEBUG=-all timeout 60 wine probe.exe </dev/null >/dev/null 2>&1 || true
cat probe.txt
