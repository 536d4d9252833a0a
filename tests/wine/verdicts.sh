# The Wine check scripts' verdicts: PASS/FAIL per check, counted, and the closing "N passed, M failed".
# shellcheck shell=bash

passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# expect NAME EXPECTED ACTUAL
expect() {
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "expected '$2', got '$3'"; fi
}

# Prints the count and exits 1 on any failure.
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit $?
}

# field KEY TEXT: the value of the first "KEY=value" line of TEXT.
field() { printf '%s\n' "$2" | sed -n "s/^$1=//p" | head -n 1; }
