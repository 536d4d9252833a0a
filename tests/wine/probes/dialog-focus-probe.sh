#!/usr/bin/env bash
# Builds the dialog focus probe with MinGW and runs it in a Windows 98 prefix of its own under
# Xvfb; prints what it saw. Not part of the test command: winsim's dialog manager pins the answers.
# Usage: tests/wine/probes/dialog-focus-probe.sh [WORK_DIR]   (default build/dialog-focus-probe)
exec bash "$(dirname "$0")/run-probe.sh" dialog-focus-probe "$@"
