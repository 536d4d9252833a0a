#!/usr/bin/env bash
# Builds the open-file dialog probe with MinGW and runs it in a Windows 98 prefix of its own under
# Xvfb; prints what it saw. Not part of the test command: docs/wine-differences.md lists what it shows.
# Usage: tests/wine/probes/file-dialog-probe.sh [WORK_DIR]   (default build/file-dialog-probe)
exec bash "$(dirname "$0")/run-probe.sh" file-dialog-probe "$@"
