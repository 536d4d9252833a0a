#!/usr/bin/env bash
# Measures under Wine what Haltix95.exe costs to start and to stay resident, beside a minimal tray
# program of ours (tray-baseline.exe: a hidden window and one icon, no C runtime), both started
# the same way in the same Windows 98 session, in turns.
#
# Usage: startup-bench.sh BUILD_WIN32_DIR [RUNS [IDLE_SECONDS]]   (defaults 7 and 3)
# Reports figures and their ratios, never fails on one; writes them to BUILD_WIN32_DIR/startup-bench.txt.
# Uses a prefix of its own (BUILD_WIN32_DIR/wine-startup-prefix) and its lock.
#
# For each start:
# - time to the icon: from the moment just before `wine` is started to the moment the program's
#   own Shell_NotifyIcon call reaches shell32 (Wine's "systray" trace line of the add, read from the
#   program's standard error as it comes; no relay trace, which would slow every library's load);
# - anonymous memory at idle: the "Anonymous:" line of /proc/PID/smaps_rollup of the program's
#   Wine process (the one that runs the .exe, below the time-out wrapper), IDLE_SECONDS after
#   its icon was added, while it waits in its message loop. It counts the process's private pages
#   that no file backs, among them the private copies of libraries that could not load at their
#   preferred base;
# - processor time at idle: what the process's threads have run on a processor by then (the first
#   field of /proc/PID/task/*/schedstat), without the time they waited for one. On a busy machine
#   both times vary much from start to start (twofold on a shared one), hence many runs and medians.
# One start of each program before the measured runs fills the file cache and is not counted. The
# two programs take turns (baseline first in odd runs, Haltix95 first in even ones), so that any
# drift of the machine falls on both. The medians are compared.

set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

runs=${2:-7}
idle=${3:-3}
open_checks "${1:?usage: startup-bench.sh BUILD_WIN32_DIR [RUNS [IDLE_SECONDS]]}" wine-startup-bench wine-startup-prefix
baseline=$build/tray-baseline.exe
[ -f "$baseline" ] || { fail "build has tray-baseline.exe" "$baseline is missing"; finish; }
report=$build/startup-bench.txt
wine_desktop_start "$driver" || { fail "Wine desktop started" "no taskbar within 20 s"; finish; }

folder=$WINEPREFIX/drive_c/haltixbench
mkdir -p "$folder"
cp "$exe" "$build/HaltixDLL.dll" "$baseline" "$folder/"

: >"$report"
say() { echo "$*" | tee -a "$report"; }
say "Start-up benchmark under $(wine_bounded 10 wine --version), Windows 98 mode, $(date -u +%Y-%m-%dT%H:%MZ)," \
    "$runs runs, memory read $idle s after the icon"

# now_us: the time in microseconds since 1970, without starting a process (bash's own clock).
now_us() { echo "${EPOCHREALTIME//[!0-9]/}"; }

# stamp_add FILE: reads a program's trace and writes into FILE the time (now_us) at which the first
# line of an icon's add arrives; then reads on to the end, so that the program never writes into a
# closed pipe.
stamp_add() {
    local line
    while IFS= read -r line; do
        if [[ $line == *Shell_NotifyIcon*"dwMessage = 0,"* ]] && [ ! -s "$1" ]; then
            now_us >"$1"
        fi
    done
}

# wine_process PID PROGRAM: the process below PID (the background job: the shell of wine_bounded,
# then timeout) that runs the .exe, whose command line Wine has made the program's Windows path.
wine_process() {
    local child children
    read -ra children < <(cat "/proc/$1"/task/*/children 2>/dev/null | tr '\n' ' ')
    for child in "${children[@]}"; do
        if [ "$(tr -d '\0' <"/proc/$child/cmdline" 2>/dev/null)" = "$2" ]; then
            echo "$child"
            return
        fi
        wine_process "$child" "$2"
    done
}

# private_copies PID: the libraries of which the process holds more than 64 KB of anonymous pages
# (relocated private copies, mostly), as "name KB" joined by ", "; "none" when there are none.
private_copies() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6; sub(/.*\//, "", name) }
         /^Anonymous:/ && name ~ /\.(dll|drv|exe)$/ { kb[name] += $2 }
         END { for (n in kb) if (kb[n] > 64) printf "%s %d KB\n", n, kb[n] }' "/proc/$1/smaps" 2>/dev/null |
        sort -k2,2nr | paste -sd, - | sed 's/,/, /g; s/^$/none/'
}

# cpu_ms PID: the processor time of all the process's threads, in milliseconds.
cpu_ms() { cat "/proc/$1"/task/*/schedstat 2>/dev/null | awk '{ ns += $1 } END { if (NR) printf "%d", ns / 1e6 + 0.5 }'; }

# measure NAME WINDOWS_EXE WINDOW_CLASS: one start; prints "ICON_MS ANONYMOUS_KB CPU_MS", "-" for a
# figure it could not read (no icon within 30 s). Closes the program through its window afterwards.
measure() {
    local name=$1 program=$2 class=$3 mark=$work/$1.stamp fifo=$work/$1.fifo
    local started pid reader process="" window icon_ms=- anonymous="" cpu=""
    rm -f "$mark" "$fifo"
    mkfifo "$fifo"
    stamp_add "$mark" <"$fifo" &
    reader=$!
    started=$(now_us)
    WINEDEBUG=+systray wine_bounded "$WINE_PROGRAM_SECONDS" wine "$program" </dev/null >/dev/null 2>"$fifo" &
    pid=$!
    if wine_poll 30 test -s "$mark"; then
        icon_ms=$(awk -v from="$started" -v to="$(cat "$mark")" 'BEGIN { printf "%d", (to - from) / 1000 + 0.5 }')
        # Idle: the program has added its icon and waits for messages, and nothing is to happen while
        # it does; memory and processor time are read after that.
        wine_nothing_happens_for "$idle"
        process=$(wine_process "$pid" "$program")
        if [ -n "$process" ]; then
            anonymous=$(awk '$1 == "Anonymous:" { print $2 }' "/proc/$process/smaps_rollup" 2>/dev/null)
            cpu=$(cpu_ms "$process")
            private_copies "$process" >"$work/$name.copies"
        fi
    else
        wine_note "$name: no icon within 30 s"
    fi
    window=$(field hwnd "$(drive wait-window "$class" '*' 5000)")
    [ -n "$window" ] && drive post "$window" $WM_CLOSE 0 0 >/dev/null
    WINE_LAST_PID=$pid
    if ! wine_wait_exit 10; then
        wine_note "$name: still running 10 s after WM_CLOSE; ended"
        [ -n "$process" ] && kill "$process" 2>/dev/null
    fi
    wait "$reader" 2>/dev/null
    rm -f "$fifo"
    echo "$icon_ms ${anonymous:--} ${cpu:--}"
}

# median, fastest: the middle one (the lower middle of an even count) and the smallest of the
# numbers on standard input ("-" lines left out); "-" when there are none.
median() { grep -E '^[0-9]+$' | sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)]; else print "-" }'; }
fastest() { grep -E '^[0-9]+$' | sort -n | awk 'NR == 1 { print } END { if (!NR) print "-" }'; }

ratio() { # A B -> A / B with three decimals, or "-"
    if [[ $1 =~ ^[0-9]+$ && $2 =~ ^[1-9][0-9]*$ ]]; then awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; else echo -; fi
}

run_baseline() { measure baseline 'C:\haltixbench\tray-baseline.exe' HaltixTrayBaseline; }
run_haltix() { measure haltix 'C:\haltixbench\Haltix95.exe' Haltix95; }

run_baseline >/dev/null
run_haltix >/dev/null
baseline_ms=() baseline_kb=() baseline_cpu=() haltix_ms=() haltix_kb=() haltix_cpu=()
for ((run = 1; run <= runs; run++)); do
    if ((run % 2)); then
        read -r b_ms b_kb b_cpu < <(run_baseline)
        read -r h_ms h_kb h_cpu < <(run_haltix)
    else
        read -r h_ms h_kb h_cpu < <(run_haltix)
        read -r b_ms b_kb b_cpu < <(run_baseline)
    fi
    baseline_ms+=("$b_ms") baseline_kb+=("$b_kb") baseline_cpu+=("$b_cpu")
    haltix_ms+=("$h_ms") haltix_kb+=("$h_kb") haltix_cpu+=("$h_cpu")
    say "run $run: tray-baseline.exe $b_ms ms to its icon, $b_kb KB anonymous, $b_cpu ms of processor;" \
        "Haltix95.exe $h_ms ms to its icon, $h_kb KB anonymous, $h_cpu ms of processor"
done

b_ms=$(printf '%s\n' "${baseline_ms[@]}" | median)
b_kb=$(printf '%s\n' "${baseline_kb[@]}" | median)
b_cpu=$(printf '%s\n' "${baseline_cpu[@]}" | median)
h_ms=$(printf '%s\n' "${haltix_ms[@]}" | median)
h_kb=$(printf '%s\n' "${haltix_kb[@]}" | median)
h_cpu=$(printf '%s\n' "${haltix_cpu[@]}" | median)
b_fast=$(printf '%s\n' "${baseline_ms[@]}" | fastest)
h_fast=$(printf '%s\n' "${haltix_ms[@]}" | fastest)
say "median: tray-baseline.exe $b_ms ms to its icon (fastest $b_fast), $b_kb KB, $b_cpu ms of processor;" \
    "Haltix95.exe $h_ms ms to its icon (fastest $h_fast), $h_kb KB, $h_cpu ms of processor"
say "ratio Haltix95 / baseline: anonymous memory at idle $(ratio "$h_kb" "$b_kb") (goal at most 1.15);" \
    "time to the icon $(ratio "$h_ms" "$b_ms") of the medians, $(ratio "$h_fast" "$b_fast") of the fastest" \
    "(goal at most 1.05); processor time at idle $(ratio "$h_cpu" "$b_cpu")"
say "private copies of libraries at idle (last start): tray-baseline.exe $(cat "$work/baseline.copies" 2>/dev/null);" \
    "Haltix95.exe $(cat "$work/haltix.copies" 2>/dev/null)"
echo "figures in $report"
exit_session_stop
