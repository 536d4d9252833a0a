#!/usr/bin/env bash
# The script that the sequence fuzzer writes of a session holds the whole session: for each input,
# the fuzzer's own trace (SEQUENCE_TRACE) equals replay_winsim's trace of the script it wrote.
#   bash tests/replay/same-trace.sh HOST_BUILD INPUT...
# Prints each input that differs with the first lines that differ; exits 1 if any does.
set -uo pipefail
build=${1:?host build folder}
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for input in "$@"; do
  if ! SEQUENCE_TRACE=1 SEQUENCE_SCRIPT="$work/script" "$build/tests/replay/sequence_input" "$input" \
      >"$work/fuzzer.trace" 2>"$work/fuzzer.err"; then
    echo "FAIL $input: the fuzzer's session failed"; grep -v 'ASan' "$work/fuzzer.err" | tail -5
    failed=1; continue
  fi
  if ! "$build/tests/replay/replay_winsim" "$work/script" >"$work/replay.trace" 2>"$work/replay.err"; then
    echo "FAIL $input: replay_winsim failed"; grep -v 'ASan' "$work/replay.err" | tail -5
    failed=1; continue
  fi
  if ! diff <(grep -av '^  # ' "$work/fuzzer.trace") <(grep -av '^  # ' "$work/replay.trace") >"$work/diff"; then
    echo "FAIL $input: the traces differ"; head -20 "$work/diff"
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "same trace: $# inputs"
exit "$failed"
