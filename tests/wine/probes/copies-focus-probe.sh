#!/usr/bin/env bash
# Builds the probe of two copies' focus with MinGW and runs it in a Windows 98 prefix of its own
# under Xvfb; prints what it saw. Not part of the test command: docs/wine-differences.md lists it.
# Usage: tests/wine/probes/copies-focus-probe.sh [WORK_DIR]   (default build/copies-focus-probe)
exec bash "$(dirname "$0")/run-probe.sh" copies-focus-probe "$@"
