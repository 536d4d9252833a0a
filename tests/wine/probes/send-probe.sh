#!/usr/bin/env bash
# Builds the probe of messages sent between threads with MinGW and runs it in a Windows 98 prefix
# of its own under Xvfb; prints what it saw. Not part of the test command: winsim pins the answers.
# Usage: tests/wine/probes/send-probe.sh [WORK_DIR]   (default build/send-probe)
exec bash "$(dirname "$0")/run-probe.sh" send-probe "$@"
