#!/usr/bin/env bash
# Checks that includes run one way: the program's folders include only themselves and the folders
# below them (core, then exit/settings/icon_hotkey, then timer, then app, which no program folder includes),
# winsim includes nothing of the program, in winsim only the test-facing layer
# (winsim/src/desktop/) includes the test-facing headers, and winsim's areas (winsim-areas.sh)
# include only areas of a lower level.
# Usage: check-includes.sh [SOURCE_DIR]   Prints each include that breaks the rule; exits 1 if any.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "${1:-$here/../..}" || exit 2
. "$here/winsim-areas.sh"

# The level of each program folder; a folder may include its own and those of a lower level.
declare -A level=([core]=0 [exit]=1 [settings]=1 [icon_hotkey]=1 [timer]=2 [app]=3)

broken=0
while IFS=: read -r file included; do
    from=${file%%/*}
    to=${included%%/*}
    [ -n "${level[$to]+x}" ] || continue  # the platform header, res/
    if [ "$from" != "$to" ] && [ "${level[$to]}" -ge "${level[$from]}" ]; then
        echo "FAIL: $file includes $included (${to}/ is not below ${from}/)"
        broken=1
    fi
done < <(grep -rHo --include='*.cpp' --include='*.h' '^#include "[a-z0-9_]*/[^"]*"' \
             core exit settings icon_hotkey timer app | sed 's/#include "//; s/"$//')

# winsim stands in for Windows: it knows nothing of the program.
while read -r line; do
    echo "FAIL: $line (winsim includes no program header)"
    broken=1
done < <(grep -rnE '^#include "(core|exit|settings|icon_hotkey|timer|app)/' winsim)

while read -r line; do
    echo "FAIL: $line (only winsim/src/desktop/ includes winsim's test-facing headers)"
    broken=1
done < <(grep -rnE '^#include "winsim/(desktop|machine|file_dialog|program)\.h"' winsim/src |
         grep -v '^winsim/src/desktop/')

# The level of each winsim area; an area may include only areas of a lower level, and one that is
# in no row has no place yet.
declare -A area_level=(
    # the public headers, the compiled resources, where failures go
    [include]=0 [resources]=0 [report]=0
    # the records every area shares: a process, the session, the tray's
    [process]=1 [sim]=1 [tray]=1
    # what the rest of the machine and painting declare for the areas
    [machine_state]=2 [paint]=2
    # the baton: which copy runs now, handing over, failures
    [baton]=3
    # the processes, handles and the call log
    [kernel]=4
    # time, faults on demand, text measures
    [clock]=5 [faults]=5 [user_text]=5
    # windows; the registry, drives, file queries, libraries, the shell's links
    [user_windows]=6 [registry]=6 [drives]=6 [file_queries]=6 [libraries]=6 [shell_link]=6
    # the queue, resources, list and combo boxes on the windows; files and the session's end
    [user_queue]=7 [user_resources]=7 [user_listbox]=7 [user_combobox]=7 [files]=7 [session]=7
    # the dialog manager and menus on the queue; GDI and the shell
    [user_dialogs]=8 [user_menus]=8 [gdi]=8 [shell]=8
    # boxes, controls and the common dialogs on the dialog manager; other applications
    [user_boxes]=9 [user_controls]=9 [commdlg]=9 [processes]=9
    # the program copies: loading, starting, the clock moved on with them
    [programs]=10
    # the test-facing layer, which only calls into the areas
    [desktop]=11
)

while read -r file included from to; do
    for area in "$from" "$to"; do
        if [ -z "${area_level[$area]+x}" ]; then
            echo "FAIL: $file includes $included (winsim's area $area has no level)"
            broken=1
        fi
    done
    [ -n "${area_level[$from]+x}" ] && [ -n "${area_level[$to]+x}" ] || continue
    if [ "${area_level[$to]}" -ge "${area_level[$from]}" ]; then
        echo "FAIL: $file includes $included (winsim's area $to is not below $from)"
        broken=1
    fi
done < <(winsim_includes)

if [ "$broken" -eq 0 ]; then
    echo "PASS: includes run core, subsystems, app; winsim's areas run one way, its test layer on top"
fi
exit "$broken"
