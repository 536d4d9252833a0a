#!/usr/bin/env bash
# Prints who includes whom: the program's folders (core exit settings tray timer app) and winsim's
# areas, one line "from -> to  N includes" per pair, then each pair that includes the other both ways.
# A winsim area is a file stem in winsim/src (user_windows.cpp and user_windows.h are one area), the
# test-facing layer winsim/src/desktop/ is the area "desktop", winsim/include (the public headers)
# is "include", and winsim/resources (the compiled resources) is "resources".
# Usage: include-graph.sh [SOURCE_DIR]
set -u
cd "${1:-$(dirname "$0")/../..}" || exit 2

# Prints "from to" for each include of a program folder's file that names another program folder.
program_edges() {
    grep -rHo --include='*.cpp' --include='*.h' '^#include "[a-z0-9_]*/[^"]*"' \
        core exit settings tray timer app | sed 's/#include "//; s/"$//' |
    while IFS=: read -r file included; do
        from=${file%%/*}
        to=${included%%/*}
        case "$to" in core|exit|settings|tray|timer|app) ;; *) continue ;; esac
        [ "$from" = "$to" ] || echo "$from $to"
    done
}

# The area a file of winsim belongs to.
winsim_area() {
    case "$1" in
        winsim/include/*) echo include ;;
        winsim/resources/*) echo resources ;;
        winsim/src/desktop/*) echo desktop ;;
        winsim/src/*) local stem=${1#winsim/src/}; echo "${stem%.*}" ;;
    esac
}

# The file an include names, found as the compiler finds it: beside the including file, then on
# winsim's include path (winsim/include, winsim/src, the source root).
resolve_include() {
    local dir candidate
    for dir in "$(dirname "$1")" winsim/include winsim/src .; do
        candidate="$dir/$2"
        if [ -f "$candidate" ]; then
            realpath --relative-to=. "$candidate"
            return
        fi
    done
}

# Prints "from to" for each include of a winsim file that names a file of another area.
winsim_edges() {
    grep -rHo --include='*.cpp' --include='*.h' '^#include "[^"]*"' winsim |
        sed 's/#include "//; s/"$//' |
    while IFS=: read -r file included; do
        target=$(resolve_include "$file" "$included")
        [ -n "$target" ] || continue
        from=$(winsim_area "$file")
        to=$(winsim_area "$target")
        [ -n "$to" ] && [ "$from" != "$to" ] && echo "$from $to"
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
winsim_edges | print_graph
