#!/usr/bin/env bash
# Runs the real Haltix95.exe under Wine set to Windows 98 and checks from outside what users and other programs see.
#
# Usage: run-tests.sh BUILD_WIN32_DIR   (the folder holding Haltix95.exe and haltix-driver.exe)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.
# Traces and screenshots are kept in BUILD_WIN32_DIR/wine-tests for a look afterwards.

# shellcheck disable=SC2317  # functions run through wine_poll and expect_soon
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

start_checks "${1:?usage: run-tests.sh BUILD_WIN32_DIR}" wine-tests

# --- refusals: one error box, no window, exit code 0 ---

# error_report_calls TRACE: the program's beeps and boxes so far, as "Function(arguments)" joined by ','
# with the text pointers left out.
error_report_calls() {
    program_calls "$1" 'MessageBeep|MessageBoxA' | sed -E 's/^.*\.(MessageBeep|MessageBoxA)\((.*)\) ret=.*$/\1(\2)/; s/[0-9a-f]{8} "/"/' | paste -sd, -
}

# The one error report: a beep, then an owner-less box without caption, with the text and the style
# MB_OK|MB_ICONEXCLAMATION|MB_SETFOREGROUND.
error_report() { echo "MessageBeep(00000030),MessageBoxA(00000000,\"$1\",00000000,00010030)"; }

# check_error_box NAME TRACE TEXT: waits for the box and checks what it shows and how it was asked for.
# Returns 1 when no box came.
check_error_box() {
    local name=$1 trace=$2 text=$3 box
    box=$(drive wait-box 10000)
    if [ -z "$(field hwnd "$box")" ]; then
        fail "$name: error box" "no message box appeared"
        return 1
    fi
    expect "$name: box text" "$text" "$(field text "$box")"
    # No caption of its own: Windows 98 and Wine both show their default caption "Error".
    expect "$name: box caption" "Error" "$(field caption "$box")"
    expect "$name: box buttons" "OK" "$(field_all button "$box")"
    expect "$name: box icon" "exclamation" "$(field icon "$box")"
    expect "$name: beep, then the box, as called" "$(error_report "$text")" "$(error_report_calls "$trace")"
}

# check_refusal NAME TRACE TEXT: the program should be showing its refusal; checks it, presses OK and checks the end.
check_refusal() {
    local name=$1 trace=$2 text=$3
    if ! check_error_box "$name" "$trace" "$text"; then
        wine_wait_exit 10
        return
    fi
    expect "$name: no window of class Haltix95" "" "$(field hwnd "$(drive wait-window Haltix95 '*' 0)")"
    drive press-box OK >/dev/null
    if wine_wait_exit 10; then
        expect "$name: exit code" 0 "$WINE_EXIT_CODE"
    else
        fail "$name: exit code" "still running 10 s after OK"
    fi
    expect "$name: no other box" "$(error_report "$text")" "$(error_report_calls "$trace")"
    expect "$name: creates no window" "" "$(program_calls "$trace" CreateWindowExA)"
}

# NT: Wine set to Windows XP gives platform id 2.
wine_set_version winxp
expect "prefix in Windows XP mode reports platform id 2" 2 "$(field platform "$(drive version)")"
trace=$work/nt.trace
wine_start "$trace" "$exe"
check_refusal "refuses Windows NT" "$trace" "This program cannot run on Windows NT"
expect "refuses Windows NT: asks for the version" 1 "$(program_calls "$trace" GetVersionExA | wc -l)"
expect "refuses Windows NT: reads no registry" "" "$(program_calls "$trace" RegOpenKeyExA)"
expect "refuses Windows NT: adds no tray icon" "" "$(program_calls "$trace" Shell_NotifyIconA)"
wine_set_version win98

# Command lines refused before any window exists: STORED|COMMAND LINE|TEXT (STORED: NAME=VALUE;...).
refusals=(
    "|/e:s /e:b|Too many options specified"
    "|/E:S /E:B|Too many options specified"
    "|/t:30 /a:120000|Too many options specified"
    "TimerFlag=1|/a:120000|Too many options specified"
    "|/w:10|The '/w' option can only be\\nused with '/a' or '/t'"
    "|/t:5 /w:10|Warning time is bigger than\\ntimeout value"
    "|/a:250000|Timer not started (Invalid time ?)"
    "|/a:22:61|Timer not started (Invalid time ?)"
    "|/a:22:3|Timer not started (Invalid time ?)"
)

# store_settings "NAME=VALUE;...": a fresh settings key holding exactly these values (all REG_SZ).
store_settings() {
    wine_reg_delete_key "$settings_key"
    local pairs pair
    IFS=';' read -ra pairs <<<"$1"
    for pair in "${pairs[@]}"; do wine_reg_set "$settings_key" "${pair%%=*}" "${pair#*=}"; done
}

number=0
for case in "${refusals[@]}"; do
    IFS='|' read -r stored cmdline text <<<"$case"
    number=$((number + 1))
    store_settings "$stored"
    read -ra args <<<"$cmdline"
    trace=$work/refusal-$number.trace
    wine_start "$trace" "$exe" "${args[@]}"
    check_refusal "refuses '$cmdline'${stored:+ with stored $stored}" "$trace" "$text"
done
wine_reg_delete_key "$settings_key"

# --- normal starts: hidden window, tray icon, answer to WM_QUERYENDSESSION, end on WM_CLOSE ---

# A clock time two hours from now for "/a": far enough that the armed exit never fires during the test.
clock_time=$(date -d '+2 hour' +%H%M%S)

# Texts longer than any field of the program: it must read past none of them.
long_word=$(printf 'x%.0s' {1..300})
long_text=$(printf 'text %.0s' {1..400})

# Check names show the long texts by name.
abridged() { sed -E 's/x{20,}/<long word>/g; s/(text ){20,}/<long text>/g' <<<"$1"; }

# STORED|COMMAND LINE|WARNING|HOTKEY|TRAY|QUERYENDSESSION
#   WARNING: the text of an error box that comes before the start and does not stop it;
#   HOTKEY: the letter of Ctrl+Alt+letter typed once the program runs;
#   TRAY: what the tray is told while the program runs ("-" when no icon is ever added);
#   QUERYENDSESSION: the window's answer to WM_QUERYENDSESSION.
starts=(
    "||||add Shutdown|1"
    "|/f:b|||add Shutdown|0"
    "ExitType=20||||add Reboot|1"
    "|/E:B|||add Reboot|1"
    "ExitType=55||||-|1"
    "|/f:h|||-|1"
    "TimerFlag=1;ExitType=20|/z /a:$clock_time|||add Shutdown,modify Timed Exit|1"
    "|/x:s /f:f|Screensaver cannot be forced||add Screensaver|1"
    "|/h:q /t:600||Q|add Shutdown,modify Timed Exit|1"
    "ExitType= 20||||add Reboot|1"
    "ExitType=20000000||||add Shutdown|1"
    "|$long_word /e:b $long_word|||add Reboot|1"
    "|/t:600 /h:$long_word||X|add Shutdown,modify Timed Exit|1"
    "RunBeforeExit=1;ProgramsToRun=$long_text;WarningText=$long_text||||add Shutdown|1"
)

# check_start NAME TRACE HOTKEY TOLD ANSWER: the program should be running; checks it, closes it, checks the end.
check_start() {
    local name=$1 trace=$2 hotkey=$3 told_expected=$4 answer=$5 window hwnd
    window=$(drive wait-window Haltix95 Haltix95 15000)
    hwnd=$(field hwnd "$window")
    if [ -z "$hwnd" ]; then
        fail "$name: window of class and title Haltix95" "none appeared; a box? $(drive wait-box 0 | paste -sd' ' -)"
        drive press-box OK >/dev/null
        wine_wait_exit 10
        return
    fi
    pass "$name: window of class and title Haltix95"
    expect "$name: window is hidden" 0 "$(field visible "$window")"
    expect "$name: no error box" "" "$(field hwnd "$(drive wait-box 500)")"
    expect "$name: answer to WM_QUERYENDSESSION" "result=$answer" "$(drive send "$hwnd" $WM_QUERYENDSESSION 0 0)"
    [ -n "$hotkey" ] && check_hotkey "$name" "$trace" "$hwnd" "$hotkey"

    local calls=() first_add="" i address record
    mapfile -t calls < <(notify_calls "$trace")
    for i in "${!calls[@]}"; do
        if [ "${calls[i]%% *}" = 0 ]; then first_add=$i; break; fi
    done
    if [ "$told_expected" = - ]; then
        expect "$name: no tray icon added" "" "$first_add"
    elif [ -z "$first_add" ]; then
        fail "$name: tray icon" "no NIM_ADD call; calls: ${calls[*]:-none}"
    else
        expect "$name: what the tray is told" "$told_expected" "$(tray_told "$trace")"
        # Wine accepts any record size; Windows 95 needs 88. The record is the program's own, read in
        # place after the calls, so it shows what the program passed.
        address=${calls[first_add]#* }
        record=$(drive read-nid "$hwnd" "0x$address")
        expect "$name: icon record size (Windows 95)" 88 "$(field cbSize "$record")"
        expect "$name: icon owner is the window" "$hwnd" "$(field hWnd "$record")"
        expect "$name: icon id is the module instance" "$(printf '0x%x' "$image_base")" "$(field uID "$record")"
        expect "$name: icon callback message WM_USER+500" 1524 "$(field uCallbackMessage "$record")"
        # The record keeps the flags of its last use: NIF_MESSAGE|NIF_ICON|NIF_TIP after the add, NIF_ICON|NIF_TIP after a modify.
        local last_flags=7
        [ "${calls[-1]%% *}" = 1 ] && last_flags=6
        expect "$name: icon record flags" "$last_flags" "$(field uFlags "$record")"
    fi

    program_stop "$name" "$hwnd"
    expect "$name: window gone" "gone=Haltix95" "$(drive wait-gone Haltix95 2000)"
    if [ -n "$first_add" ]; then
        expect "$name: tray icon deleted at the end" "2 ${calls[first_add]#* }" "$(notify_calls "$trace" | tail -n 1)"
    fi
}

# check_hotkey NAME TRACE HWND LETTER: the hotkey is registered for the window; typing it arms the
# timed exit (the tray turns to "Timed Exit") and releases the hotkey while armed.
check_hotkey() {
    local name=$1 trace=$2 window_id letter=$4
    window_id=$(printf '%08x' "$3")
    expect "$name: hotkey Ctrl+Alt+$letter registered" \
        "$window_id,00001001,00000003,$(printf '%08x' "'$letter")" "$(program_calls "$trace" RegisterHotKey | call_args)"
    drive keys "ctrl+alt+$letter" >/dev/null
    # Arming changes the icon first and releases the hotkey last: wait for the release.
    wine_poll 5 wine_has_output program_calls "$trace" UnregisterHotKey
    expect "$name: hotkey released once armed" "$window_id,00001001" "$(program_calls "$trace" UnregisterHotKey | call_args | tail -n 1)"
}

# icon_drawn: the notification area differs from the empty one by more than a few pixels; the count
# of differing pixels is left in differing.
icon_drawn() {
    wine_screenshot "$work/tray.png" "$tray_area"
    differing=$(compare -metric AE "$work/tray-empty.png" "$work/tray.png" null: 2>&1)
    [ "${differing%% *}" -gt 20 ] 2>/dev/null
}

number=0
for case in "${starts[@]}"; do
    IFS='|' read -r stored cmdline warning hotkey told answer <<<"$case"
    number=$((number + 1))
    store_settings "$stored"
    read -ra args <<<"$cmdline"
    trace=$work/start-$number.trace
    wine_start "$trace" "$exe" "${args[@]}"
    name="starts with '$(abridged "$cmdline")'${stored:+ and stored $(abridged "$stored")}"
    if [ "$number" -eq 1 ]; then
        # The first start also shows the icon on screen, for the eye and for the README.
        drive wait-window Haltix95 Haltix95 15000 >/dev/null
        wine_poll 5 icon_drawn
        wine_screenshot "$work/desktop.png"
        if [ "${differing%% *}" -gt 20 ] 2>/dev/null; then
            pass "$name: icon drawn in the notification area"
        else
            fail "$name: icon drawn in the notification area" "$differing pixels differ from the empty tray"
        fi
    fi
    if [ -n "$warning" ] && check_error_box "$name" "$trace" "$warning"; then
        expect "$name: no window before the box is answered" "" "$(field hwnd "$(drive wait-window Haltix95 '*' 0)")"
        drive press-box OK >/dev/null
    fi
    check_start "$name" "$trace" "$hotkey" "$told" "$answer"
    case "$cmdline" in
    */z*) expect "$name: settings not read" "" "$(program_calls "$trace" RegOpenKeyExA | grep Velmora)" ;;
    *) expect "$name: settings read from HKLM" 1 \
        "$(program_calls "$trace" RegOpenKeyExA | grep -F '(80000002,' | grep -cF '"SOFTWARE\\Velmora\\Haltix95"')" ;;
    esac
done
wine_reg_delete_key "$settings_key"

# --- exits performed at once ("/n"): the exit type's action, no window, exit code 0 ---

# Only the screensaver is performed here: it posts one message to the desktop window and leaves the
# Wine session standing. COMMAND LINE|ANSWER to the question ("" when none is asked)|ACTION (screensaver or none)
immediates=(
    "/n /x:s||screensaver"
    "/n /x:s /f:c|Yes|screensaver"
    "/n /x:s /f:c|No|none"
)

number=0
for case in "${immediates[@]}"; do
    IFS='|' read -r cmdline reply action <<<"$case"
    number=$((number + 1))
    read -ra args <<<"$cmdline"
    trace=$work/immediate-$number.trace
    name="performs '$cmdline'${reply:+ answered $reply}"
    wine_start "$trace" "$exe" "${args[@]}"
    if [ -n "$reply" ]; then
        box=$(drive wait-box 10000)
        expect "$name: question text" "Are you sure you want to exit ?" "$(field text "$box")"
        expect "$name: question caption" "Confirm" "$(field caption "$box")"
        expect "$name: question buttons" "&Yes,&No" "$(field_all button "$box")"
        expect "$name: question icon" "question" "$(field icon "$box")"
        # MB_YESNO|MB_ICONQUESTION|MB_SYSTEMMODAL, no owner.
        expect "$name: question as called" '00000000,"Are you sure you want to exit ?","Confirm",00001024' \
            "$(program_calls "$trace" MessageBoxA | call_args | sed -E 's/[0-9a-f]{8} "/"/g')"
        drive press-box "$reply" >/dev/null
    fi
    if wine_wait_exit 10; then
        expect "$name: exit code" 0 "$WINE_EXIT_CODE"
    else
        fail "$name: exit code" "still running 10 s later"
    fi
    screensaver_call=""
    [ "$action" = screensaver ] && screensaver_call="$(program_returns "$trace" GetDesktopWindow | ret_value)$screensaver_post_args"
    expect "$name: posted messages (SC_SCREENSAVE to the desktop, or none)" "$screensaver_call" "$(program_calls "$trace" PostMessageA | call_args)"
    expect "$name: no session end asked for" "" "$(program_calls "$trace" ExitWindowsEx)"
    expect "$name: creates no window" "" "$(program_calls "$trace" CreateWindowExA)"
done

# --- the driver's user verbs, on a dialog of ours whose state is known ---

name="the driver on a dialog of ours"
wine_start - "$testapp" form "Driver check"
form_pid=$WINE_LAST_PID
form_window=$(drive wait-dialog "Driver check" 10000)
form=$(field hwnd "$form_window")
if [ -z "$form" ]; then
    fail "$name: dialog found by its title" "none within 10 s"
else
    pass "$name: dialog found by its title"
    expect "$name: its controls in order, with their state" \
        "id=10 class=Edit text= enabled=1 visible=1 checked=0 focus=1 default=0
id=14 class=Button text=Options enabled=1 visible=1 checked=0 focus=0 default=0
id=11 class=Button text=&Tick enabled=1 visible=1 checked=1 focus=0 default=0
id=12 class=Button text=Disabled enabled=0 visible=1 checked=0 focus=0 default=0
id=13 class=Button text=Grey me enabled=1 visible=1 checked=0 focus=0 default=0" "$(drive controls "$form")"
    # Shifted characters and punctuation come out as typed, through the keyboard layout.
    typed='Hello, World! (a_b) 42%'
    drive type "$typed" >/dev/null
    expect_soon "$name: typed text reaches the field with the focus" 3 "text=$typed" drive get-text "$form" 10
    expect "$name: a click on the check box (through the group box over it)" 11 "$(field clicked "$(drive click-control "$form" 11)")"
    control_line() { drive controls "$form" | grep "^id=$1 " | sed -E 's/.* (enabled=.*)/\1/'; }
    expect_soon "$name: ... clears it and takes the focus" 3 "enabled=1 visible=1 checked=0 focus=1 default=0" control_line 11
    expect "$name: a disabled button cannot be clicked" "control 12 cannot be clicked: visible=1 enabled=0 dialog enabled=1" \
        "$(field error "$(drive click-control "$form" 12)")"
    drive click-control "$form" 13 >/dev/null
    expect_soon "$name: a click on a button reaches the dialog (it greys the button)" 3 \
        "enabled=0 visible=1 checked=0 focus=0 default=0" control_line 13
    IFS=, read -r left _ _ bottom <<<"$(field rect "$form_window")"
    drive click $((left + 200)) $((bottom - 20)) 1 right >/dev/null
    expect "$name: the right click opens the dialog's popup menu" "$(field pid "$form_window")" "$(field pid "$(drive wait-menu 3000)")"
    expect "$name: a letter that no item has leaves the menu open" "the menu stayed open after Z: no such item, or it is greyed" \
        "$(field error "$(drive pick-menu '&Zebra')")"
    expect "$name: an item picked by its letter" "picked=&First" "$(drive pick-menu '&First')"
    expect_soon "$name: ... sends its command" 3 "text=picked 21" drive get-text "$form" 10
    drive click $((left + 200)) $((bottom - 20)) 1 right >/dev/null
    drive wait-menu 3000 >/dev/null
    expect "$name: the menu dismissed" "dismissed=1" "$(drive dismiss-menu)"
    expect "$name: ... is closed" "error=no open menu" "$(drive wait-menu 0)"
    expect "$name: ... without a command" "text=picked 21" "$(drive get-text "$form" 10)"
    drive post "$form" $WM_CLOSE 0 0 >/dev/null
fi
WINE_LAST_PID=$form_pid
wine_wait_exit 10 || fail "$name: the dialog ends on WM_CLOSE" "still running 10 s later"

# --- the countdown window as a user meets it: armed by the hotkey, closed by Abort, Close or its system menu ---

# "/z /x:s /h:q /t:8 /w:6": Ctrl+Alt+Q arms an exit 8 s ahead and the countdown window opens 2 s later
# showing 00:06. The screensaver's action posts SC_SCREENSAVE to the desktop and leaves the session standing.
# HOW IT IS CLOSED|DOES THE EXIT COME
countdown_closes=(
    "Abort|no"
    "Close|yes"
    "system menu|yes"
)

screensaver_posts() { program_calls "$1" PostMessageA | call_args | grep -c "$screensaver_post_args\$"; }

number=0
for case in "${countdown_closes[@]}"; do
    IFS='|' read -r way exit_comes <<<"$case"
    number=$((number + 1))
    name="countdown window closed by $way"
    trace=$work/countdown-$number.trace
    wine_start "$trace" "$exe" /z /x:s /h:q /t:8 /w:6
    program_pid=$WINE_LAST_PID
    main_window=$(field hwnd "$(drive wait-window Haltix95 Haltix95 15000)")
    wine_poll 5 wine_has_output program_calls "$trace" RegisterHotKey
    drive keys ctrl+alt+q >/dev/null
    armed=$(date +%s%3N)
    countdown=$(drive wait-dialog Countdown 10000)
    dialog=$(field hwnd "$countdown")
    if [ -z "$dialog" ]; then
        fail "$name: the hotkey arms the exit and the countdown window opens" "no dialog titled Countdown within 10 s"
    else
        pass "$name: the hotkey arms the exit and the countdown window opens"
        expect "$name: it is the program's, in front" "$(field pid "$(drive wait-window Haltix95 Haltix95 0)") 1" \
            "$(field pid "$countdown") $(field foreground "$countdown")"
        # The time and the warning text change as it counts; the rest is the template's.
        expect "$name: its controls" \
            "id=112 class=Button text=Close enabled=1 visible=1 checked=0 focus=1 default=1
id=113 class=Button text=Abort enabled=1 visible=1 checked=0 focus=0 default=0
id=65535 class=Static text=Press Abort to stop countdown enabled=1 visible=1 checked=0 focus=0 default=0
id=109 class=Edit text=MM:SS enabled=1 visible=1 checked=0 focus=0 default=0
id=116 class=Static text=... enabled=1 visible=1 checked=0 focus=0 default=0" \
            "$(drive controls "$dialog" | sed -E 's/^(id=109 class=Edit text=)[0-9]+:[0-9]+ /\1MM:SS /; s/^(id=116 class=Static text=).* enabled=/\1... enabled=/')"
        time_shown=$(field text "$(drive get-text "$dialog" 109)")
        case $time_shown in
        00:0[3-6]) pass "$name: the time left shows ($time_shown)" ;;
        *) fail "$name: the time left shows" "expected 00:06 to 00:03, got '$time_shown'" ;;
        esac
        case $way in
        Abort) expect "$name: Abort clicked" 113 "$(field clicked "$(drive click-control "$dialog" 113)")" ;;
        Close) expect "$name: Close clicked" 112 "$(field clicked "$(drive click-control "$dialog" 112)")" ;;
        'system menu')
            drive keys alt+space >/dev/null
            expect "$name: Alt+Space opens its system menu" "$(field pid "$countdown")" "$(field pid "$(drive wait-menu 3000)")"
            expect "$name: the menu dismissed" dismissed=1 "$(drive dismiss-menu)"
            expect "$name: ... leaves the window open" "$dialog" "$(field hwnd "$(drive wait-dialog Countdown 0)")"
            drive keys alt+space >/dev/null
            drive wait-menu 3000 >/dev/null
            expect "$name: &Close picked from the menu" "picked=&Close" "$(drive pick-menu '&Close')"
            ;;
        esac
        expect "$name: the window closes" "gone=#32770" "$(drive wait-gone '#32770' 3000 Countdown)"
        if [ "$exit_comes" = yes ]; then
            expect_soon "$name: the exit still comes, once" 10 1 screensaver_posts "$trace"
            expect "$name: ... 8 s after arming, not before" 1 "$(( $(date +%s%3N) - armed >= 7500 ))"
        else
            # Nothing can show that the exit never comes but the time passing: wait past its moment.
            wine_nothing_happens_until $((armed + 9500))
            expect "$name: no exit after Abort" 0 "$(screensaver_posts "$trace")"
        fi
        expect_soon "$name: the exit type's icon is back" 3 "add Screensaver,modify Timed Exit,modify Screensaver" tray_told "$trace"
    fi
    program_stop "$name" "$main_window" "$program_pid"
done

# --- two copies side by side: each has its own window and its own icon, and each ends on its own ---

name="second copy beside the first"
first_trace=$work/copy-1.trace second_trace=$work/copy-2.trace
wine_start "$first_trace" "$exe"
first_pid=$WINE_LAST_PID
first_window=$(field hwnd "$(drive wait-window Haltix95 Haltix95 15000)")
wine_start "$second_trace" "$exe"
second_pid=$WINE_LAST_PID
two_copies() { [ "$(drive list-windows Haltix95 | grep -c '^hwnd=')" -ge 2 ]; }
wine_poll 10 two_copies
copies=$(drive list-windows Haltix95)
expect "$name: two windows of class Haltix95, in two processes" 2 "$(sed -n 's/.* pid=\([0-9]*\).*/\1/p' <<<"$copies" | sort -u | wc -l)"
for trace in "$first_trace" "$second_trace"; do
    expect "$name: each copy adds its own icon" 1 "$(notify_calls "$trace" | grep -c '^0 ')"
done
second_window=$(sed -n 's/^hwnd=\(0x[0-9a-f]*\).*/\1/p' <<<"$copies" | grep -vx "$first_window" | head -n 1)
program_stop "$name: the first copy" "$first_window" "$first_pid"
program_stop "$name: the second copy" "$second_window" "$second_pid"

finish
