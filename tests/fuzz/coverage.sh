#!/usr/bin/env bash
# Measures the program's lines that the fuzz inputs reach, and checks the lines left against
# tests/fuzz/uncovered.txt (each with its reason).
#   bash tests/fuzz/coverage.sh COVERAGE_BUILD [WORKERS] [--update]
# Runs every target of the coverage build (tests/fuzz/build.sh coverage) once over each input of
# the kept corpus (tests/fuzz/corpus/<name>) and the seeds (tests/fuzz/seeds/<name>), without
# fuzzing, each process writing its own counts; merges them and counts the lines of the program's
# folders only (app core exit settings timer icon_hotkey: neither winsim nor the tests). Prints the lines
# per file, per folder and in all, and every line no input reaches with its reason; fails below the
# goal (98% of the lines), when a line no input reaches is not in the list, or is listed without a
# reason. --update rewrites the list from this measurement instead, keeping the reasons of the
# lines still listed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?coverage build folder}
workers=${2:-$(nproc)}
mode=${3:-check}
profiles="$build/profiles"
rm -rf "$profiles"
mkdir -p "$profiles"

targets=(fuzz_command_line fuzz_load_settings fuzz_sequence)
for target in "${targets[@]}"; do
  inputs=()
  for folder in "tests/fuzz/corpus/${target#fuzz_}" "tests/fuzz/seeds/${target#fuzz_}"; do
    [ -d "$folder" ] && inputs+=("$folder")
  done
  # %p: a file per process; %m: the copies of the program module one process loads add up into one.
  if ! find "${inputs[@]}" -type f -print0 |
      LLVM_PROFILE_FILE="$PWD/$profiles/$target-%p-%m.profraw" \
      xargs -0 -P "$workers" -n 64 timeout -k 10 600 "$build/tests/fuzz/$target" -timeout=30 -rss_limit_mb=4096 \
      >"$profiles/$target.log" 2>&1; then
    grep -v '^Running:\|^Executed\|^INFO\|^\*\*\*' "$profiles/$target.log" | tail -60
    echo "$target: an input fails in the coverage build (log: $profiles/$target.log)"
    exit 1
  fi
done
llvm-profdata-14 merge -sparse -o "$profiles/merged.profdata" "$profiles"/*.profraw
objects=("$build/tests/fuzz/fuzz_command_line" -object "$build/tests/fuzz/fuzz_load_settings"
         -object "$build/tests/fuzz/libhaltix_fuzz_module.so")
llvm-cov-14 export -format=lcov -instr-profile "$profiles/merged.profdata" "${objects[@]}" \
    "$PWD"/{app,core,exit,settings,timer,icon_hotkey} >"$profiles/lines.lcov" 2>"$profiles/llvm-cov.log" ||
  { cat "$profiles/llvm-cov.log"; exit 1; }
python3 tests/fuzz/coverage.py "$profiles/lines.lcov" tests/fuzz/uncovered.txt "$mode"
