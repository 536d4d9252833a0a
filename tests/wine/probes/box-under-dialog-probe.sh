#!/usr/bin/env bash
# Builds the probe of a question box answered while a dialog opened inside its loop is up, and
# runs it in a Windows 98 prefix of its own under Xvfb; prints what it saw.
# Usage: tests/wine/probes/box-under-dialog-probe.sh [WORK_DIR]   (default build/box-under-dialog-probe)
exec bash "$(dirname "$0")/run-probe.sh" box-under-dialog-probe "$@"
