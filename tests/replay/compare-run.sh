#!/usr/bin/env bash
# One comparison run: each session of a set traced on winsim (host-side.sh) and replayed on the
# real exe under Wine (wine-side.sh), the two traces compared step by step (compare.py, after the
# allowances of wine-own.py for Wine's own differences, docs/wine-differences.md).
#
# Usage: compare-run.sh BUILD_HOST BUILD_WIN32 SET [JOBS]   (SET: seeds, sessions or sample)
# Prints one line per session ("NAME: same", "NAME: differs at step K: LINE", "NAME: skipped:
# REASON") and the totals; the traces go to BUILD_WIN32/replay/SET. Exits 1 when a session differs,
# unless a "left open" entry of the table names that session at the step where it differs (the
# line then says which entry).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
host=$(realpath "${1:?usage: compare-run.sh BUILD_HOST BUILD_WIN32 SET [JOBS]}")
win32=$(realpath "${2:?usage: compare-run.sh BUILD_HOST BUILD_WIN32 SET [JOBS]}")
set=${3:?usage: compare-run.sh BUILD_HOST BUILD_WIN32 SET [JOBS]}
jobs=${4:-6}
out=$win32/replay
table=$root/docs/wine-differences.md

# Every allowance answers for one entry of the table that says it is Wine's own.
for id in $(python3 -c "import runpy; print(' '.join(runpy.run_path('$here/wine-own.py')['ALLOWANCES']))"); do
    if ! grep -q "^| \`$id\` |.*| Wine's own |" "$table"; then
        echo "compare-run: the allowance $id is no Wine's own entry of docs/wine-differences.md" >&2
        exit 2
    fi
done

started=$(date +%s)
rm -rf "${out:?}/$set"
HOST_BUILD=$host bash "$here/host-side.sh" "$out" "$set" >/dev/null || { echo "compare-run: host-side.sh failed" >&2; exit 2; }
bash "$here/wine-side.sh" "$win32" "$out/$set" "$out/$set" "$jobs" 2>/dev/null || { echo "compare-run: wine-side.sh failed" >&2; exit 2; }

# open_entry NAME STEP: the id of the table's "left open" entry that names the session NAME at the
# step STEP where it differs ("`NAME` step STEP"), if any: a difference at another step fails.
open_entry() {
    awk -F'|' -v at="\`$1\` step $2" 'index($5, " left open") == 1 && (index($5, at ",") || index($5, at " ")) { gsub(/[ `]/, "", $2); print $2; exit }' "$table"
}

same=0 differ=0 skipped=0 open=0
for script in "$out/$set"/*.script; do
    name=$(basename "$script" .script)
    wine=$out/$set/$name.wine.trace
    first=$(head -n 1 "$wine" 2>/dev/null)
    if [[ $first == '# skipped: '* ]]; then
        echo "$name: skipped: ${first#\# skipped: }"
        skipped=$((skipped + 1))
        continue
    fi
    python3 "$here/wine-own.py" wine "$wine" >"$out/$set/$name.wine.allowed"
    python3 "$here/wine-own.py" winsim "$out/$set/$name.winsim.trace" >"$out/$set/$name.winsim.allowed"
    if python3 "$here/compare.py" --real-clock "$out/$set/$name.winsim.allowed" "$out/$set/$name.wine.allowed" \
        >"$out/$set/$name.compare"; then
        echo "$name: same"
        same=$((same + 1))
    else
        where=$(head -n 1 "$out/$set/$name.compare" | sed -E 's/^step ([0-9]+) differs: /step \1: /')
        step=$(head -n 1 "$out/$set/$name.compare" | sed -nE 's/^step ([0-9]+) differs: .*/\1/p')
        entry=$(open_entry "$name" "$step")
        if [ -n "$entry" ]; then
            echo "$name: differs at $where (left open: $entry)"
            open=$((open + 1))
        else
            echo "$name: differs at $where"
            differ=$((differ + 1))
        fi
    fi
done
echo "$set: $((same + differ + open + skipped)) sessions, $same same, $differ differ, $open differ as left open, $skipped skipped ($(($(date +%s) - started)) s)"
[ "$differ" -eq 0 ]
