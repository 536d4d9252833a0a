#!/usr/bin/env bash
# Runs the real Haltix95.exe under Wine set to Windows 98 and checks its exits: the platform calls of each exit type, forced close, programs run before exit, the timed exit and its countdown.
#
# Usage: exit-tests.sh BUILD_WIN32_DIR   (the folder holding Haltix95.exe, HaltixDLL.dll, haltix-driver.exe, testapp.exe)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.
# Uses a prefix of its own (BUILD_WIN32_DIR/wine-exit-prefix); traces are kept in BUILD_WIN32_DIR/wine-exit-tests.
# Wine's ExitWindowsEx runs "wineboot --end-session" and ends the programs of the session (the virtual
# desktop with its taskbar included), so every case that may reach it gets a fresh Wine session.

# shellcheck disable=SC2317  # functions run through wine_poll and expect_soon
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

# Relay timestamps ("SSSS.mmm:pid:tid:Call ...") and Wine's process and thread ids, so that gaps
# between calls can be measured and the program's own process told from those it starts.
WINE_TRACE=+timestamp,+pid,+relay
open_checks "${1:?usage: exit-tests.sh BUILD_WIN32_DIR}" wine-exit-tests wine-exit-prefix
docs=$(cd "$here/../.." && pwd)/docs
now_ms() { date +%s%3N; }
# Programs started by the tests must not inherit a Unix folder that Windows paths cannot name.
cd "$work" || exit 1
# The program lies in a folder whose name has a blank: the launcher must get the short form of its path.
exit_install "Haltix Exit"

# The relay trace shows a string argument as "ADDRESS \"text\""; checks compare the text only.
strings_only() { sed -E 's/[0-9a-f]{8} "/"/g'; }

# --- 1. "/n" with each exit type: exactly the platform calls of that type ---

exit_functions="ExitWindowsEx|WinExec|BroadcastSystemMessage|SetSystemPowerState|PostMessageA|GetDesktopWindow|FindWindowA|GetPrivateProfileStringA"
wine_relay_include "${exit_functions//|/;};CreateWindowExA;SetTimer;KillTimer;CreateDialogParamA;SendMessageTimeoutA;WaitForSingleObject;TerminateProcess;CreateProcessA;OpenProcess"

# exit_story TRACE: the program's exit calls as "Function(arguments)" joined by ' ; ', with the texts
# of string arguments only, the desktop window as DESKTOP, the shell window as PROGMAN, the program's
# main window as MAIN, and the
# profile buffer and the broadcast's recipients variable as BUFFER and &RECIPIENTS.
exit_story() {
    local trace=$1 desktop progman main
    main=$(program_returns "$trace" CreateWindowExA | ret_value | head -n 1)
    desktop=$(program_returns "$trace" GetDesktopWindow | ret_value | head -n 1)
    progman=$(program_returns "$trace" FindWindowA | ret_value | head -n 1)
    program_calls "$trace" "$exit_functions" | call_text | strings_only |
        sed -E "s/^(GetPrivateProfileStringA\(\"[^\"]*\",\"[^\"]*\",\"[^\"]*\",)[0-9a-f]{8},/\1BUFFER,/;
                s/^(BroadcastSystemMessage\([0-9a-f]{8},)0*[1-9a-f][0-9a-f]*,/\1\&RECIPIENTS,/;
                ${desktop:+s/^PostMessageA\($desktop,/PostMessageA(DESKTOP,/;}
                ${progman:+s/^PostMessageA\($progman,/PostMessageA(PROGMAN,/;}
                ${main:+s/^PostMessageA\($main,/PostMessageA(MAIN,/;}" |
        paste -sd';' - | sed 's/;/ ; /g'
}

# The launcher's command line: the Windows folder's Rundll.exe and the short path of HaltixDLL.dll.
short_library=$(wine_path -s "$win_dir\\HaltixDLL.dll")
case $short_library in
*' '* | '') fail "short path of HaltixDLL.dll has no blank" "Wine gives '$short_library'" ;;
*) pass "short path of HaltixDLL.dll has no blank ($short_library)" ;;
esac
launcher="C:\\\\windows\\\\Rundll.exe ${short_library//\\/\\\\}"
quit='PostMessageA(00000000,00000012,00000000,00000000)'
end_broadcast='BroadcastSystemMessage(00000022,&RECIPIENTS,00000016,00000001,00000000)'
standby_broadcast='BroadcastSystemMessage(00000008,00000000,00000218,00000005,00000000)'
profile='GetPrivateProfileStringA("boot","shell","explorer.exe",BUFFER,00000104,"system.ini")'

# COMMAND LINE|SHELL in system.ini ("-": no [boot] shell key)|EXPECTED CALLS
# (the quit request of restart, logoff and exit to DOS goes to the main window, which "/n" never creates: 0)
exits=(
    "/n /e:s|-|ExitWindowsEx(00000001,00000000)"
    "/n /e:b|-|ExitWindowsEx(00000002,00000000)"
    "/n /e:p|-|ExitWindowsEx(00000009,00000000)"
    "/n /e:l|-|ExitWindowsEx(00000000,ffffffff) ; $quit"
    "/n /e:r|-|WinExec(\"$launcher,CallExitWindows\",00000000) ; $quit"
    "/n /e:d|-|WinExec(\"$launcher,CallExitWindowsExec\",00000000) ; $quit"
    "/n /e:r /f:f|-|$end_broadcast ; WinExec(\"$launcher,CallExitWindows\",00000000) ; $quit"
    "/n /e:d /f:f|-|$end_broadcast ; WinExec(\"$launcher,CallExitWindowsExec\",00000000) ; $quit"
    "/n /e:s /f:f|-|ExitWindowsEx(00000001,00000000)"
    "/n /x:h|-|$standby_broadcast ; SetSystemPowerState(00000001,00000000)"
    "/n /x:h /f:f|-|$standby_broadcast ; SetSystemPowerState(00000001,00000001)"
    "/n /x:s|-|GetDesktopWindow() ; PostMessageA(DESKTOP$screensaver_post_args)"
    "/n /x:r|-|FindWindowA(\"Progman\",00000000) ; $profile ; WinExec(\"explorer.exe\",00000005)"
    "/n /x:r|C:\\haltixtest\\testapp.exe sleep 1|FindWindowA(\"Progman\",00000000) ; $profile ; WinExec(\"C:\\\\haltixtest\\\\testapp.exe sleep 1\",00000005)"
)

# set_boot_shell VALUE|-: the [boot] shell key of the prefix's system.ini ("-" removes it).
system_ini=$WINEPREFIX/drive_c/windows/system.ini
[ -f "$system_ini" ] || printf '[boot]\r\n' >"$system_ini"
set_boot_shell() {
    sed -i '/^shell=/Id' "$system_ini"
    grep -qi '^\[boot\]' "$system_ini" || printf '[boot]\r\n' >>"$system_ini"
    [ "$1" != - ] && sed -i "/^\[boot\]/Ia shell=${1//\\/\\\\}\r" "$system_ini"
    return 0
}

number=0
for case in "${exits[@]}"; do
    IFS='|' read -r cmdline shell expected <<<"$case"
    number=$((number + 1))
    name="'$cmdline'"
    [ "$shell" != - ] && name+=" with shell=$shell"
    set_boot_shell "$shell"
    read -ra args <<<"$cmdline"
    trace=$work/exit-$number.trace
    exit_session_fresh || { fail "$name: Wine session" "no taskbar within 20 s"; continue; }
    # The msg channel shows what the broadcast's recipients variable held when Wine read it.
    WINE_TRACE=$WINE_TRACE,+msg wine_start "$trace" "$win_exe" "${args[@]}"
    if wine_wait_exit 20; then
        expect "$name: exit code" 0 "$WINE_EXIT_CODE"
    else
        fail "$name: exit code" "still running 20 s after the start"
    fi
    expect "$name: platform calls" "$expected" "$(exit_story "$trace")"
    if [[ $expected == *RECIPIENTS* ]]; then
        expect "$name: broadcast to the applications (recipients variable 8)" \
            "00000008" "$(grep -aoE 'recipients: [0-9A-Fa-f]+\(0x[0-9a-f]+\)' "$trace" | head -n 1 | sed -E 's/.*\(0x([0-9a-f]+)\)/\1/' | xargs printf '%08x' 2>/dev/null)"
    fi
    case $cmdline in
    *'/e:r'* | *'/e:d'*)
        # The launcher runs as a process of its own, traced into the same file.
        expect_range "$name: the launcher runs as processes of its own" 1 9 \
            "$(grep -aoE '^[0-9]+\.[0-9]{3}:[0-9a-f]{4}:' "$trace" | cut -d: -f2 | sort -u | grep -vcx "$(trace_pid "$trace")")"
        # Wine deviation: Wine's Rundll.exe cannot load a 16-bit library that imports USER (Windows 98 runs it).
        if grep -aq "Could not load 'USER.DLL' required by 'HALTIXDLL'" "$trace"; then
            pass "$name: the launcher reaches HaltixDLL (Wine then fails on its USER import)"
        else
            fail "$name: the launcher reaches HaltixDLL" "Wine no longer reports the USER import: the Wine deviation is gone, check CallExitWindows' effect here"
        fi
        ;;
    esac
done
set_boot_shell -

# Wine's desktop has no window of class "Progman" (Windows 98's shell has): a stand-in shell of ours
# shows that the shell restart asks a running shell to end before it starts the new one.
name="'/n /x:r' with a shell window"
exit_session_fresh || fail "$name: Wine session" "no taskbar within 20 s"
shell_record=$work/shell.log
rm -f "$shell_record"
wine_start - "$testapp" shell "$(wine_path -w "$shell_record")"
shell_pid=$WINE_LAST_PID
drive wait-window Progman '*' 10000 >/dev/null
trace=$work/exit-shell.trace
wine_start "$trace" "$win_exe" /n /x:r
wine_wait_exit 20
expect "$name: exit code" 0 "$WINE_EXIT_CODE"
expect "$name: platform calls" \
    "FindWindowA(\"Progman\",00000000) ; PostMessageA(PROGMAN,00000012,00000000,00000000) ; $profile ; WinExec(\"explorer.exe\",00000005)" \
    "$(exit_story "$trace")"
WINE_LAST_PID=$shell_pid
if wine_wait_exit 10; then
    expect "$name: the running shell ends on the posted WM_QUIT" "QUIT,0" "$(tr -d '\r' <"$shell_record" 2>/dev/null | cut -d' ' -f2),$WINE_EXIT_CODE"
else
    fail "$name: the running shell ends on the posted WM_QUIT" "still running 10 s later"
fi

# --- 2. forced close: "/n /e:s /f:f" with an answering and a hung application of ours ---

# ready_line FILE: waits up to 10 s for testapp's "ready hwnd=... pid=..." line and prints it.
ready_line() {
    wine_poll 10 grep -q '^ready' "$1" 2>/dev/null
    tr -d '\r' <"$1" | grep -m1 '^ready'
}
hex8() { printf '%08x' "$1"; }

name="'/n /e:s /f:f' with other applications"
exit_session_fresh || fail "$name: Wine session" "no taskbar within 20 s"
answer_record=$work/answer.log
rm -f "$answer_record" "$work/answer.out" "$work/hang.out"
WINEDEBUG=-all wine_bounded "$WINE_PROGRAM_SECONDS" wine "$testapp" answer "$(wine_path -w "$answer_record")" </dev/null >"$work/answer.out" 2>/dev/null &
answer_pid=$!
# The hung application runs under a watcher of ours, which reports the exit code it was given.
WINEDEBUG=-all wine_bounded "$WINE_PROGRAM_SECONDS" wine "$testapp" watch hang </dev/null >"$work/hang.out" 2>/dev/null &
hang_pid=$!
answer_ready=$(ready_line "$work/answer.out")
hang_ready=$(ready_line "$work/hang.out")
answer_window=$(hex8 "$(sed -E 's/.*hwnd=(0x[0-9a-f]+).*/\1/' <<<"$answer_ready")")
answer_process=$(hex8 "$(sed -E 's/.*pid=([0-9]+).*/\1/' <<<"$answer_ready")")
hang_window=$(hex8 "$(sed -E 's/.*hwnd=(0x[0-9a-f]+).*/\1/' <<<"$hang_ready")")
hang_process=$(hex8 "$(sed -E 's/.*pid=([0-9]+).*/\1/' <<<"$hang_ready")")
if [ -z "$answer_ready" ] || [ -z "$hang_ready" ]; then
    fail "$name: test applications ready" "answer: '$answer_ready', hang: '$hang_ready'"
else
    trace=$work/force.trace
    wine_start "$trace" "$win_exe" /n /e:s /f:f
    if wine_wait_exit 30; then
        expect "$name: exit code" 0 "$WINE_EXIT_CODE"
    else
        fail "$name: exit code" "still running 30 s after the start"
    fi
    # The program's calls for each test application's window: the send, and what followed for it.
    walk=$(program_calls "$trace" 'OpenProcess|SendMessageTimeoutA|WaitForSingleObject|TerminateProcess')
    # The handle the program opened for the hung process (calls and returns pair up: one thread, no nesting).
    hang_handle=$(paste <(program_calls "$trace" OpenProcess | call_args) <(program_returns "$trace" OpenProcess | ret_value) |
        awk -v process="$hang_process" -F'\t' '$1 == "00100001,00000000," process { print $2; exit }')
    expect "$name: answering window sent WM_ENDSESSION(TRUE) with 500 ms, SMTO_ABORTIFHUNG" \
        "SendMessageTimeoutA($answer_window,00000016,00000001,00000000,00000002,000001f4)" \
        "$(grep -F "SendMessageTimeoutA($answer_window," <<<"$walk" | call_text | sed -E 's/,[0-9a-f]{8}\)$/)/')"
    expect "$name: hung window sent WM_ENDSESSION(TRUE) with 500 ms, SMTO_ABORTIFHUNG" \
        "SendMessageTimeoutA($hang_window,00000016,00000001,00000000,00000002,000001f4)" \
        "$(grep -F "SendMessageTimeoutA($hang_window," <<<"$walk" | call_text | sed -E 's/,[0-9a-f]{8}\)$/)/')"
    # After the hung window's send: a 500 ms wait on its process, then its termination with code 0.
    after_hang=$(awk -v window="$hang_window" 'found && /SendMessageTimeoutA\(/ { exit } found && !/OpenProcess/ { print } index($0, "SendMessageTimeoutA(" window ",") { found = 1 }' <<<"$walk" | call_text)
    expect "$name: hung process waited for 500 ms, then terminated with code 0" \
        "WaitForSingleObject(${hang_handle:-?},000001f4);TerminateProcess(${hang_handle:-?},00000000)" "$(paste -sd';' - <<<"$after_hang")"
    hang_send=$(grep -F "SendMessageTimeoutA($hang_window," <<<"$walk" | head -n 1)
    hang_end=$(grep -F "TerminateProcess(${hang_handle:-?}," <<<"$walk" | head -n 1)
    if [ -n "$hang_send" ] && [ -n "$hang_end" ]; then
        expect_range "$name: hung application terminated about 1000 ms after its send (ms)" 950 1300 \
            $(($(relay_ms <<<"$hang_end") - $(relay_ms <<<"$hang_send")))
    fi
    # What the walk did to the answering process, at each of its windows (Wine gives each process a
    # hidden IME window too): the send only, never a wait or a termination.
    answer_steps=$(awk -v process="$answer_process" '
        /OpenProcess\(/ { mine = index($0, "(00100001,00000000," process ")") > 0; if (mine) print "open" }
        mine && /WaitForSingleObject\(|TerminateProcess\(/ { sub(/\(.*/, ""); sub(/.*\./, ""); print }' <<<"$walk" | sort -u | paste -sd, -)
    expect "$name: answering process sent to, neither waited for nor terminated" "open" "$answer_steps"
    expect "$name: only the hung process terminated" 1 "$(grep -c TerminateProcess <<<"$walk")"
    expect "$name: then the shutdown" "ExitWindowsEx(00000001,00000000)" "$(exit_story "$trace")"
    # The walk's own message comes first: no question before it.
    expect "$name: answering application got WM_ENDSESSION(TRUE), unasked" "ENDSESSION 1 0" \
        "$(tr -d '\r' <"$answer_record" 2>/dev/null | head -n 1 | cut -d' ' -f2-)"
    WINE_LAST_PID=$hang_pid
    if wine_wait_exit 5; then
        expect "$name: hung application gone, exit code 0" "exit=0" "$(tr -d '\r' <"$work/hang.out" | grep '^exit=')"
    else
        fail "$name: hung application gone, exit code 0" "still running after the program ended"
    fi
    if kill -0 "$answer_pid" 2>/dev/null; then
        pass "$name: answering application still running"
    else
        fail "$name: answering application still running" "it ended (record: $(tr -d '\r' <"$answer_record" | paste -sd, -))"
    fi
fi
kill "$answer_pid" "$hang_pid" 2>/dev/null
wait "$answer_pid" "$hang_pid" 2>/dev/null

# --- 3. programs run before exit: started, waited for, then the exit ---

name="'/n' with ProgramsToRun"
exit_session_fresh || fail "$name: Wine session" "no taskbar within 20 s"
wine_reg_set "$settings_key" RunBeforeExit 1
wine_reg_set "$settings_key" ProgramsToRun "$win_testapp sleep 3;"
trace=$work/programs.trace
wine_start "$trace" "$win_exe" /n
if wine_wait_exit 30; then
    expect "$name: exit code" 0 "$WINE_EXIT_CODE"
else
    fail "$name: exit code" "still running 30 s after the start"
fi
wine_reg_delete_key "$settings_key"
create=$(program_calls "$trace" CreateProcessA | head -n 1)
expect "$name: started as a process with the entry as its command line" \
    "CreateProcessA(00000000,\"C:\\\\haltixtest\\\\testapp.exe sleep 3\",00000000,00000000,00000000,00000000,00000000,00000000" \
    "$(call_text <<<"$create" | strings_only | cut -d, -f1-8)"
story=$(program_calls "$trace" 'CreateProcessA|WaitForSingleObject|ExitWindowsEx' | call_text | sed -E 's/\(.*//' | paste -sd' ' -)
expect "$name: order: start, wait, exit" "CreateProcessA WaitForSingleObject ExitWindowsEx" "$story"
expect "$name: waited for without a time limit" "ffffffff" "$(program_calls "$trace" WaitForSingleObject | head -n 1 | call_args | cut -d, -f2)"
waited=$(program_returns "$trace" WaitForSingleObject | head -n 1)
exit_call=$(program_calls "$trace" ExitWindowsEx | head -n 1)
if [ -n "$create" ] && [ -n "$waited" ] && [ -n "$exit_call" ]; then
    expect "$name: the wait ends when the program ends (WAIT_OBJECT_0)" 00000000 "$(ret_value <<<"$waited")"
    expect_range "$name: the exit comes 3 s after the start (ms from CreateProcessA to ExitWindowsEx)" 3000 4000 \
        $(($(relay_ms <<<"$exit_call") - $(relay_ms <<<"$create")))
fi

# --- 4. "/n /t:3": the exit comes on time, then the program ends ---

# The exit timer is a thread timer of 3000 ms (SetTimer's third argument); the exit follows it by
# the timer's own lateness only. Measured on the relay timestamps of the program's process. Stopping
# the timed exit first posts the exit type's command (10, shutdown) to the main window, which puts
# the exit type's icon back.
name="'/n /t:3'"
exit_session_fresh || fail "$name: Wine session" "no taskbar within 20 s"
trace=$work/timed.trace
started=$(now_ms)
wine_start "$trace" "$win_exe" /n /t:3
if wine_wait_exit 20; then
    expect "$name: exit code" 0 "$WINE_EXIT_CODE"
else
    fail "$name: exit code" "still running 20 s after the start"
fi
ended=$(now_ms)
timer_call=$(program_calls "$trace" SetTimer | head -n 1)
exit_call=$(program_calls "$trace" ExitWindowsEx | head -n 1)
expect "$name: exit timer of 3000 ms" "00000000,00000000,00000bb8" "$(call_args <<<"$timer_call" | cut -d, -f1-3)"
expect "$name: icon restore, then one shutdown" "PostMessageA(MAIN,00000111,0000000a,00000000) ; ExitWindowsEx(00000001,00000000)" "$(exit_story "$trace")"
if [ -n "$timer_call" ] && [ -n "$exit_call" ]; then
    first_ms=$(head -n 1 "$trace" | relay_ms)
    expect_range "$name: exit 3000 to 3300 ms after the timer was set" 3000 3300 \
        $(($(relay_ms <<<"$exit_call") - $(relay_ms <<<"$timer_call")))
    expect_range "$name: exit 3000 to 4000 ms after the program started" 3000 4000 $(($(relay_ms <<<"$exit_call") - first_ms))
fi
expect_range "$name: program gone within 6 s of its start" 3000 6000 $((ended - started))

# --- 5. the countdown window: opens, counts down, Abort stops the timed exit ---

# "/n /t:15 /w:10": the window opens 5 s after the start showing 00:10; Abort at about 00:08.
name="'/n /t:15 /w:10'"
exit_session_fresh || fail "$name: Wine session" "no taskbar within 20 s"
trace=$work/countdown.trace
started=$(now_ms)
wine_start "$trace" "$win_exe" /n /t:15 /w:10
program_pid=$WINE_LAST_PID
# The window is created first and shown once it holds its first value: wait-dialog waits for it shown.
countdown=$(drive wait-dialog Countdown 15000)
opened=$(now_ms)
dialog=$(field hwnd "$countdown")
if [ -z "$dialog" ]; then
    fail "$name: countdown window opens" "no window titled Countdown shown within 15 s"
else
    expect_range "$name: countdown window opens 5 s after the start (ms)" 4500 6500 $((opened - started))
    first_read=$(now_ms)
    first=$(field text "$(drive get-text "$dialog" 109)")
    # The next tick shows within a second and a bit.
    time_changed() { [ "$(field text "$(drive get-text "$dialog" 109)")" != "$first" ]; }
    wine_poll 1.5 time_changed
    second_read=$(now_ms)
    second=$(field text "$(drive get-text "$dialog" 109)")
    case $first in
    00:1[0] | 00:0[89]) pass "$name: time shows the seconds left ($first)" ;;
    *) fail "$name: time shows the seconds left" "expected 00:10 to 00:08 right after opening, got '$first'" ;;
    esac
    # The next value is one second less (two when a tick fell between the reads).
    if [[ $first =~ ^00:[0-9]{2}$ && $second =~ ^00:[0-9]{2}$ ]]; then
        expect_range "$name: counts down by the seconds gone ($first, then $second after $((second_read - first_read)) ms)" 1 2 \
            $((10#${first#00:} - 10#${second#00:}))
    else
        fail "$name: counts down" "read '$first', then '$second'"
    fi
    expect "$name: Press Abort text" "Press Abort to stop countdown" "$(field text "$(drive get-text "$dialog" 0xffff)")"
    # The window as users see it, for the README.
    IFS=, read -r left top right bottom <<<"$(field rect "$countdown")"
    # It goes to docs/ when none is there yet, or when HALTIX_DOCS_SCREENSHOTS=1 asks for a new one.
    if wine_screenshot "$work/countdown.png" "$((right - left))x$((bottom - top))+$left+$top" &&
        { [ ! -f "$docs/countdown.png" ] || [ "${HALTIX_DOCS_SCREENSHOTS:-0}" = 1 ]; }; then
        mkdir -p "$docs" && cp "$work/countdown.png" "$docs/countdown.png"
    fi
    expect "$name: Abort clicked" "clicked=113" "$(drive click-control "$dialog" 113 | head -n 1)"
    expect "$name: countdown window closed by Abort" "gone=#32770" "$(drive wait-gone '#32770' 3000 Countdown)"
    # Past the moment the exit would have come: nothing follows, the program stays.
    wine_nothing_happens_until $((started + 17000))
    expect "$name: no exit after Abort" "" "$(program_calls "$trace" ExitWindowsEx)"
    # Thread timers: the exit timer (15 s), the warning timer (15 - 10 s), then the 1 s tick.
    expect "$name: timers set: exit, warning, tick" "00003a98 00001388 000003e8" \
        "$(program_calls "$trace" SetTimer | call_args | cut -d, -f3 | paste -sd' ' -)"
    timer_ids=$(program_returns "$trace" SetTimer | ret_value | paste -sd' ' -)
    read -r exit_timer _ tick_timer <<<"$timer_ids"
    expect "$name: Abort kills the exit timer and the tick timer" "00000000,$exit_timer 00000000,$tick_timer" \
        "$(program_calls "$trace" KillTimer | call_args | tail -n 2 | paste -sd' ' -)"
    if kill -0 "$program_pid" 2>/dev/null; then pass "$name: stays resident after Abort"; else fail "$name: stays resident after Abort" "the program ended"; fi
fi
main_window=$(field hwnd "$(drive wait-window Haltix95 Haltix95 2000)")
program_stop "$name" "$main_window" "$program_pid"

exit_session_stop
finish
