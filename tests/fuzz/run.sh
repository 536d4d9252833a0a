#!/usr/bin/env bash
# Runs every fuzz target for a while and replays what it found under the sanitizers.
#   bash tests/fuzz/run.sh FAST_BUILD SANITIZER_BUILD [SECONDS] [WORKERS]
# Each target fuzzes in the build without sanitizers (three to four times faster), as WORKERS
# separate processes, from where the last runs ended: the kept corpus in tests/fuzz/corpus/<name>
# and the hand-written seeds in tests/fuzz/seeds/<name>, both read only; what the run finds goes to
# build/fuzz/corpus-<target>, shared by the workers (tests/fuzz/merge-corpus.sh merges it into the
# kept corpus). Then the build with AddressSanitizer and UBSan runs every input of the three
# folders once, so that a report only the sanitizers see is still caught. Prints each target's
# executions; fails on any crash, broken invariant or report.
# FUZZ_TARGETS="fuzz_sequence" limits the run to the targets named.
set -euo pipefail
cd "$(dirname "$0")/../.."
fast=${1:?fast build folder}
sanitized=${2:?sanitizer build folder}
seconds=${3:-30}
workers=${4:-$(nproc)}

for target in ${FUZZ_TARGETS:-fuzz_command_line fuzz_load_settings fuzz_sequence}; do
  seeds="tests/fuzz/seeds/${target#fuzz_}"
  kept="tests/fuzz/corpus/${target#fuzz_}"
  corpus="$fast/corpus-$target"
  logs="$fast/logs-$target"
  rm -rf "$logs"
  mkdir -p "$corpus" "$kept" "$logs"
  pids=()
  for worker in $(seq 1 "$workers"); do
    # New inputs go to the first folder, which every worker reloads; the others are read only. A
    # worker that outlives its time by a minute is stuck, and is ended as a failure.
    timeout -k 10 $((seconds + 60)) "$fast/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -entropic=0 -reload=1 -print_final_stats=1 -artifact_prefix="$logs/$worker-" \
        "$corpus" "$kept" "$seeds" >"$logs/$worker.log" 2>&1 &
    pids+=($!)
  done
  failed=
  for worker in "${!pids[@]}"; do
    wait "${pids[$worker]}" || failed="$logs/$((worker + 1)).log"
  done
  if [ -n "$failed" ]; then
    grep -v '^#\|^	NEW_FUNC\|^INFO' "$failed" | tail -60
    echo "$target failed (log: $failed, the input beside it)"
    exit 1
  fi
  executions=0
  for log in "$logs"/*.log; do
    runs=$(grep -o '^stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
    executions=$((executions + ${runs:-0}))
  done
  # Every input found, kept and written by hand, once, under the sanitizers, in parallel batches.
  inputs=$(find "$corpus" "$kept" "$seeds" -type f | wc -l)
  if ! find "$corpus" "$kept" "$seeds" -type f -print0 |
      xargs -0 -P "$workers" -n 64 timeout -k 10 600 "$sanitized/tests/fuzz/$target" -timeout=30 -rss_limit_mb=4096 \
      >"$logs/replay.log" 2>&1; then
    grep -v '^Running:\|^Executed\|^INFO\|^\*\*\*' "$logs/replay.log" | tail -60
    echo "$target: an input fails under AddressSanitizer and UBSan (log: $logs/replay.log)"
    exit 1
  fi
  echo "$target: $executions executions in $seconds s on $workers processes;" \
       "$inputs inputs replayed under AddressSanitizer and UBSan"
done
