#!/usr/bin/env bash
# The host side of a comparison run: each session's script and its trace on winsim, for the Wine
# side's runner to replay the scripts and compare (tests/replay/compare.py).
#   bash tests/replay/host-side.sh OUT_DIR [seeds|sessions|sample|LIST_FILE]...
# Without a set, all three: the sequence fuzzer's seeds, the sessions of tests/replay/sessions and
# the fixed sample of the fuzz corpus (tests/replay/sample.txt, one corpus file name a line); a
# LIST_FILE names corpus inputs the same way. Each set goes to OUT_DIR/SET/NAME.script and
# OUT_DIR/SET/NAME.winsim.trace. A fuzz input's trace is the fuzzer's own, and the script's
# replay on winsim must trace the same (else it stops, failing). HOST_BUILD (default build/host) is
# a host build with replay_winsim and sequence_input built.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:?output folder}
shift
build=${HOST_BUILD:-build/host}
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(seeds sessions sample)
replay="$build/tests/replay/replay_winsim"
fuzzer="$build/tests/replay/sequence_input"

# Fuzz inputs: the script and the fuzzer's trace, and the replay of the script traced alike.
fuzz_inputs() {
  local folder=$1
  shift
  mkdir -p "$folder"
  for input in "$@"; do
    local name
    name=$(basename "$input")
    SEQUENCE_TRACE=1 SEQUENCE_SCRIPT="$folder/$name.script" "$fuzzer" "$input" 2>/dev/null |
        grep -av '^  # ' >"$folder/$name.winsim.trace"
    if ! "$replay" "$folder/$name.script" 2>/dev/null | grep -av '^  # ' | cmp -s - "$folder/$name.winsim.trace"; then
      echo "$input: replay_winsim does not trace its script as the fuzzer did" >&2
      exit 1
    fi
  done
  echo "$folder: $# sessions"
}

for set in "${sets[@]}"; do
  case $set in
    seeds) fuzz_inputs "$out/seeds" tests/fuzz/seeds/sequence/* ;;
    sample) mapfile -t names <tests/replay/sample.txt
            fuzz_inputs "$out/sample" "${names[@]/#/tests/fuzz/corpus/sequence/}" ;;
    sessions)
      mkdir -p "$out/sessions"
      for script in tests/replay/sessions/*.script; do
        name=$(basename "$script" .script)
        cp "$script" "$out/sessions/$name.script"
        "$replay" "$script" 2>/dev/null | grep -av '^  # ' >"$out/sessions/$name.winsim.trace"
      done
      echo "$out/sessions: $(ls tests/replay/sessions/*.script | wc -l) sessions" ;;
    *) mapfile -t names <"$set"
       fuzz_inputs "$out/$(basename "$set" .txt)" "${names[@]/#/tests/fuzz/corpus/sequence/}" ;;
  esac
done
