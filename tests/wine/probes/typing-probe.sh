#!/usr/bin/env bash
# Builds the probe of typing into a dialog's edits (SendInput, as the replayer types) with MinGW and
# runs it in a Windows 98 prefix of its own under Xvfb; prints what the edits held. Not part of the
# test command: winsim pins the answers.
# Usage: tests/wine/probes/typing-probe.sh [WORK_DIR]   (default build/typing-probe)
exec bash "$(dirname "$0")/run-probe.sh" typing-probe "$@"
