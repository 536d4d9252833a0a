#!/usr/bin/env bash
# Builds the modal-loop probe with MinGW and runs it in a Windows 98 prefix of its own under Xvfb;
# prints what it saw. Not part of the test command: winsim's modal loop pins the answers.
# Usage: tests/wine/probes/modal-probe.sh [WORK_DIR]   (default build/modal-probe)
exec bash "$(dirname "$0")/run-probe.sh" modal-probe "$@"
