#!/usr/bin/env bash
# Checks that includes run one way: the program's folders include only themselves and the folders
# below them (core, then exit/settings/icon_hotkey, then timer, then app, which no program folder includes),
# winsim includes nothing of the program, and in winsim only the test-facing layer
# (winsim/src/desktop/) includes the test-facing headers.
# Usage: check-includes.sh [SOURCE_DIR]   Prints each include that breaks the rule; exits 1 if any.
set -u
cd "${1:-$(dirname "$0")/../..}" || exit 2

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

if [ "$broken" -eq 0 ]; then echo "PASS: includes run core, subsystems, app; winsim's test layer stands apart"; fi
exit "$broken"
