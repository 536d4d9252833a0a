#!/usr/bin/env bash
# Prints who includes whom: the program's folders (core exit settings icon_hotkey timer app) and winsim's
# areas, one line "from -> to  N includes" per pair, then each pair that includes the other both ways.
# winsim's areas are those of winsim-areas.sh.
# Usage: include-graph.sh [SOURCE_DIR]
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$here/../..}" || exit 2
. "$here/winsim-areas.sh"

# Prints "from to" for each include of a program folder's file that names another program folder.
program_edges() {
    grep -rHo --include='*.cpp' --include='*.h' '^#include "[a-z0-9_]*/[^"]*"' \
        core exit settings icon_hotkey timer app | sed 's/#include "//; s/"$//' |
    while IFS=: read -r file included; do
        from=${file%%/*}
        to=${included%%/*}
        case "$to" in core|exit|settings|icon_hotkey|timer|app) ;; *) continue ;; esac
        [ "$from" = "$to" ] || echo "$from $to"
    done
}

# Prints the counted pairs, then the pairs that run both ways.
print_graph() {
    local edges
    edges=$(sort)
    if [ -n "$edges" ]; then
        uniq -c <<<"$edges" | awk '{ printf "%s -> %s  %d includes\n", $2, $3, $1 }'
    fi
    local two_way
    two_way=$(sort -u <<<"$edges" | awk 'NF == 2 {
            seen[$1 " " $2] = 1
            if (($2 " " $1) in seen) { a = $1 < $2 ? $1 : $2; b = $1 < $2 ? $2 : $1; print a " <-> " b }
        }' | sort -u)
    if [ -n "$two_way" ]; then
        echo "both ways:"
        sed 's/^/  /' <<<"$two_way"
    else
        echo "both ways: none"
    fi
}

echo "== the program's folders"
program_edges | print_graph
echo
echo "== winsim's areas"
winsim_includes | awk '{ print $3, $4 }' | print_graph
