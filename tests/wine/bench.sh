#!/usr/bin/env bash
# Measures under Wine how long the forced-close walk takes over hung and answering applications, and how late a timed exit comes after its clock time.
#
# Usage: bench.sh BUILD_WIN32_DIR [HUNG [ANSWERING [RUNS]]]   (defaults 3, 5 and 3)
# Reports figures, never fails on one; writes them to BUILD_WIN32_DIR/bench.txt. Uses the exit tests'
# prefix (BUILD_WIN32_DIR/wine-exit-prefix) and its lock, so it never runs beside them; traces go to
# BUILD_WIN32_DIR/wine-bench.

set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

hung=${2:-3}
answering=${3:-5}
runs=${4:-3}
WINE_TRACE=+timestamp,+pid,+relay
open_checks "${1:?usage: bench.sh BUILD_WIN32_DIR [HUNG [ANSWERING [RUNS]]]}" wine-bench wine-exit-prefix
report=$build/bench.txt
cd "$work" || exit 2
exit_install "Haltix Exit"
wine_relay_include "EnumWindows;SendMessageTimeoutA;WaitForSingleObject;TerminateProcess;SetTimer;ExitWindowsEx"

: >"$report"
say() { echo "$*" | tee -a "$report"; }
say "Haltix95 benchmarks under $(wine_bounded 10 wine --version), Windows 98 mode, $(date -u +%Y-%m-%dT%H:%MZ)"

# --- (a) the forced-close walk ---

# walk_figures TRACE: "total answering_ms hung_sends windows worst_hung_ms" of the program's walk
# (EnumWindows call to return): the time its answered sends took, how many sends went unanswered, how
# many windows were visited, and the longest time from an unanswered send to the end of its
# process's termination (what one hung application costs).
walk_figures() {
    local total
    total=$(($(program_returns "$1" EnumWindows | head -n 1 | relay_ms) - $(program_calls "$1" EnumWindows | head -n 1 | relay_ms)))
    # Each call's Call line is followed by its Ret line: one thread, no nesting.
    program_lines "$1" '(Call|Ret )' 'SendMessageTimeoutA|TerminateProcess' | awk -v total="$total" '
        { split($0, t, ":"); at = t[1] * 1000 }
        /:Call .*SendMessageTimeoutA/ { start = at }
        /:Ret .*SendMessageTimeoutA/ { visited++
            if ($0 ~ /retval=00000000/) { unanswered++; pending = start } else answered += at - start }
        /:Ret .*TerminateProcess/ && pending != "" { if (at - pending > worst) worst = at - pending; pending = "" }
        END { printf "%d %d %d %d %d\n", total, answered + 0.5, unanswered, visited, worst + 0.5 }'
}

# bench_walk SETTLE_SECONDS: starts the applications, lets them stand SETTLE_SECONDS, runs "/n /e:s /f:f".
bench_walk() {
    local settle=$1 pids=() i trace=$work/bench-walk-$1.trace
    exit_session_fresh || { say "(a) no Wine session"; return; }
    for ((i = 0; i < answering; i++)); do
        WINEDEBUG=-all wine_bounded "$WINE_PROGRAM_SECONDS" wine "$testapp" answer "C:\\haltixtest\\answer-$i.log" "answering $i" </dev/null >"$work/bench-answer-$i.out" 2>/dev/null &
        pids+=($!)
    done
    for ((i = 0; i < hung; i++)); do
        WINEDEBUG=-all wine_bounded "$WINE_PROGRAM_SECONDS" wine "$testapp" hang "hung $i" </dev/null >"$work/bench-hang-$i.out" 2>/dev/null &
        pids+=($!)
    done
    all_ready() { [ "$(cat "$work"/bench-answer-*.out "$work"/bench-hang-*.out 2>/dev/null | grep -c '^ready')" -ge $((hung + answering)) ]; }
    wine_poll 10 all_ready
    # The applications stand this long before the walk, the hung ones unanswering: a condition of the
    # measurement, in which nothing is to happen.
    wine_nothing_happens_for "$settle"
    wine_start "$trace" "$win_exe" /n /e:s /f:f
    wine_wait_exit 60
    local total answered unanswered visited worst
    read -r total answered unanswered visited worst < <(walk_figures "$trace")
    say "(a) forced-close walk, $hung hung + $answering answering applications (hung ${settle} s before): $total ms over $visited windows;" \
        "bound $hung x 1000 + $answered ms answering = $((hung * 1000 + answered)) ms; $unanswered sends unanswered;" \
        "one hung application at most $worst ms from its send to its termination"
    kill "${pids[@]}" 2>/dev/null
    wait "${pids[@]}" 2>/dev/null
    rm -f "$work"/bench-answer-*.out "$work"/bench-hang-*.out
}

bench_walk 0
# Wine, like Windows, counts a window as hung once its thread has taken no message for 5 s; then the
# send gives up at once and a hung application costs only the 500 ms wait.
bench_walk 6

# --- (b) the timed exit's lateness after its clock time ---

# clock_offset: milliseconds to add to a relay timestamp (the tick count) to get Unix time.
clock_offset() {
    local line
    line=$(wine_quiet "$testapp" clock </dev/null 2>/dev/null | tr -d '\r')
    local ticks=${line#ticks=}
    ticks=${ticks%% *}
    echo $((${line##*wall_ms=} - ticks))
}

worst=
for ((run = 1; run <= runs; run++)); do
    exit_session_fresh || { say "(b) no Wine session"; continue; }
    offset=$(clock_offset)
    at=$(date -d '+4 seconds' +%H%M%S)
    at_ms=$(($(date -d "today ${at:0:2}:${at:2:2}:${at:4:2}" +%s) * 1000))
    trace=$work/bench-at-$run.trace
    wine_start "$trace" "$win_exe" /n /a:"$at"
    wine_wait_exit 30
    exit_call=$(program_calls "$trace" ExitWindowsEx | head -n 1)
    timer_call=$(program_calls "$trace" SetTimer | head -n 1)
    if [ -z "$exit_call" ]; then
        say "(b) run $run, /a:$at: no exit seen"
        continue
    fi
    late=$(($(relay_ms <<<"$exit_call") + offset - at_ms))
    armed=$(($(relay_ms <<<"$timer_call") + offset))
    say "(b) run $run, /a:$at: exit $late ms after the clock time (armed $((armed % 1000)) ms into its second, timer $((16#$(call_args <<<"$timer_call" | cut -d, -f3))) ms)"
    if [ -z "$worst" ] || [ "$late" -gt "$worst" ]; then worst=$late; fi
done
say "(b) latest of $runs runs: ${worst:-none} ms (goal: under 1000 ms)"
exit_session_stop
