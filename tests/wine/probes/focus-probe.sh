#!/usr/bin/env bash
# Builds the focus probe with MinGW and runs it in a Windows 98 prefix of its own under Xvfb, on its
# own and in Wine's virtual desktop (with its taskbar, as the replay has it); prints what it saw. Not
# part of the test command: docs/wine-differences.md lists what it shows.
# Usage: tests/wine/probes/focus-probe.sh [WORK_DIR]   (default build/focus-probe)
here=$(dirname "$0")
work=${1:-$here/../../../build/focus-probe}
echo "on its own:"
bash "$here/run-probe.sh" focus-probe "$work/plain" || exit
echo "in the virtual desktop:"
PROBE_DESKTOP=1 bash "$here/run-probe.sh" focus-probe "$work/desktop"
