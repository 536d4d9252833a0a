#!/usr/bin/env bash
# Builds a probe (NAME.cpp beside this script) with MinGW and runs it in a Windows 98 prefix of its
# own under Xvfb; prints what it wrote to probe.txt. Not part of the test command: winsim pins the
# answers.
# Usage: tests/wine/probes/run-probe.sh NAME [WORK_DIR]   (default build/NAME)
# With PROBE_DESKTOP=1 the probe runs in Wine's virtual desktop, with its taskbar, as the replay's
# programs do.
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
if [ -n "${PROBE_DESKTOP:-}" ]; then
    # explorer returns once the probe has started: the session's end (wineserver -w) is the probe's.
    WINEDEBUG=-all timeout 60 wine explorer /desktop=probe,800x600 probe.exe </dev/null >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
else
    WINEDEBUG=-all timeout 60 wine probe.exe </dev/null >/dev/null 2>&1 || true
fi
cat probe.txt
