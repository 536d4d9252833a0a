#!/usr/bin/env bash
# Builds the drop-down list probe with MinGW and runs it in a Windows 98 prefix of its own under
# Xvfb; prints what it saw. Not part of the test command: docs/wine-differences.md lists what it shows.
# Usage: tests/wine/probes/combo-probe.sh [WORK_DIR]   (default build/combo-probe)
exec bash "$(dirname "$0")/run-probe.sh" combo-probe "$@"
