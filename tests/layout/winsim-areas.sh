# winsim's areas, for the layout scripts (sourced, from the source root). A winsim area is a file
# stem in winsim/src (user_windows.cpp and user_windows.h are one area), the test-facing layer
# winsim/src/desktop/ is the area "desktop", winsim/include (the public headers) is "include", and
# winsim/resources (the compiled resources) is "resources".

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

# Prints "file included from to" for each include of a winsim file that names a file of another
# area.
winsim_includes() {
    local file included target from to
    grep -rHo --include='*.cpp' --include='*.h' '^#include "[^"]*"' winsim |
        sed 's/#include "//; s/"$//' |
    while IFS=: read -r file included; do
        target=$(resolve_include "$file" "$included")
        [ -n "$target" ] || continue
        from=$(winsim_area "$file")
        to=$(winsim_area "$target")
        [ -n "$to" ] && [ "$from" != "$to" ] && echo "$file $included $from $to"
    done
}
