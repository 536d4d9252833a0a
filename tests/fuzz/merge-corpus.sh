#!/usr/bin/env bash
# Merges what fuzz runs found into the kept corpus and measures its coverage again:
#   bash tests/fuzz/merge-corpus.sh [--fresh] [JOBS]
# For each target, libFuzzer's -merge=1 (in the fast build) takes, after the seeds
# (tests/fuzz/seeds/<name>) and the kept corpus (tests/fuzz/corpus/<name>), only the inputs of the
# runs since (build/fuzz/corpus-<target>) that reach something new; they join the kept corpus,
# named by the hash of their content, and the finds are emptied. Kept inputs stay as they are, so
# that the repository takes only the new ones. --fresh minimizes the whole corpus again instead
# (after the seeds, every kept and found input competes anew), for when the fuzz targets' input
# changed its meaning or the corpus has grown stale; most files then change.
# Then tests/fuzz/coverage.sh --update rewrites tests/fuzz/uncovered.txt from the new corpus: a
# stretch of lines still unreached keeps its reason, a new one says "(no reason yet)" and the test
# command refuses it until its reason is written. Commit the corpus and the list together.
set -euo pipefail
cd "$(dirname "$0")/../.."
fresh=
if [ "${1:-}" = --fresh ]; then
  fresh=1
  shift
fi
jobs=${1:-$(nproc)}
bash tests/fuzz/build.sh fast "$jobs"
bash tests/fuzz/build.sh coverage "$jobs"

for target in fuzz_command_line fuzz_load_settings fuzz_sequence; do
  seeds="tests/fuzz/seeds/${target#fuzz_}"
  kept="tests/fuzz/corpus/${target#fuzz_}"
  found="build/fuzz/corpus-$target"
  work="build/fuzz/merge-$target"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$kept" "$found"
  # The seeds first, so that an input is kept only for what the seeds do not reach; without
  # --fresh the kept corpus too, so that only what reaches more joins it.
  cp "$seeds"/* "$work/corpus/"
  candidates=("$found")
  if [ -n "$fresh" ]; then
    candidates=("$kept" "$found")
  else
    find "$kept" -maxdepth 1 -type f -exec cp -t "$work/corpus/" {} +
  fi
  if ! "build/fuzz/tests/fuzz/$target" -merge=1 -timeout=10 -rss_limit_mb=4096 \
      -merge_control_file="$work/control" "$work/corpus" "${candidates[@]}" >"$work/merge.log" 2>&1; then
    tail -40 "$work/merge.log"
    echo "$target: the merge failed (log: $work/merge.log)"
    exit 1
  fi
  for seed in "$seeds"/*; do
    rm -f "$work/corpus/$(basename "$seed")"
  done
  rm -rf "$kept"
  mv "$work/corpus" "$kept"
  find "$found" -type f -delete
  echo "$target: $(find "$kept" -type f | wc -l) inputs kept in $kept" \
       "($(find "$kept" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print bytes + 0 }') bytes)"
done
bash tests/fuzz/coverage.sh build/fuzz-coverage "$jobs" --update
