#!/usr/bin/env bash
# Drives the real Haltix95.exe's "Exit When Program Ends..." under Wine as a user does, with a real
# second program of ours (testapp) that is ended while it is watched, and checks what the program then
# does: the process it opens and looks at, the tip it shows, the countdown, the exit; also "/p:TEXT"
# at the start, with and without "/n", and the "/?" list.
#
# Usage: watch-tests.sh BUILD_WIN32_DIR   (the folder holding Haltix95.exe, haltix-driver.exe, testapp.exe)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.
# The screensaver type is the exit of every case: its action posts one message to the desktop window
# and leaves the Wine session standing. Screenshots of the dialog and of the "/?" box go to docs/ when
# missing there or when HALTIX_DOCS_SCREENSHOTS=1 asks for new ones.

set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

start_checks "${1:?usage: watch-tests.sh BUILD_WIN32_DIR}" wine-watch
docs=$(cd "$here/../.." && pwd)/docs
wine_relay_include "MessageBoxA;Shell_NotifyIconA;MultiByteToWideChar;SetTimer;KillTimer;PostMessageA;GetWindowThreadProcessId;OpenProcess;WaitForSingleObject;CloseHandle;CreateDialogParamA"

# Where the one icon sits: the right end of the taskbar.
icon_x=790 icon_y=590

hex8() { printf '%08x' "$1"; }

# other_start NAME TITLE: testapp with one window of that title, in the background; waits for its
# "ready hwnd=... pid=..." line and sets other_window (hex), other_pid (hex, as Windows gives it) and
# other_unix_pid (the Wine process, for ending it from outside as a crash would).
other_start() {
    local out=$work/$1.out ready launcher
    rm -f "$out" "$work/$1.log"
    WINEDEBUG=-all wine_bounded "$WINE_PROGRAM_SECONDS" wine "$testapp" answer "$(wine_path -w "$work/$1.log")" "$2" \
        </dev/null >"$out" 2>/dev/null &
    launcher=$!
    wine_poll 15 grep -q '^ready' "$out" 2>/dev/null
    ready=$(tr -d '\r' <"$out" | grep -m1 '^ready')
    other_window=$(sed -E 's/.*hwnd=(0x[0-9a-f]+).*/\1/' <<<"$ready")
    other_pid=$(hex8 "$(sed -E 's/.*pid=([0-9]+).*/\1/' <<<"$ready")")
    # The subshell of the background job runs timeout, which runs the Wine process itself.
    other_unix_pid=$(pgrep -P "$(pgrep -P "$launcher" | head -n 1)" | head -n 1)
    other_launcher=$launcher
}
other_running() { kill -0 "$other_launcher" 2>/dev/null; }
# shellcheck disable=SC2317  # called through wine_poll
other_ended() { ! other_running; }

# stand_in_start MODE TITLE: a stand-in of the shell's own windows (testapp shell, a visible
# "Progman" titled "Program Manager"; testapp taskbar TITLE, a visible "Shell_TrayWnd"), as Windows 98
# shows them: under Wine the desktop's Progman is hidden and its taskbar is not among the windows
# EnumWindows gives, so without these the list could not show that the program leaves them out.
stand_in_start() {
    local out=$work/stand-in-$1.out
    rm -f "$out"
    WINEDEBUG=-all wine_bounded "$WINE_PROGRAM_SECONDS" wine "$testapp" "$1" "$2" </dev/null >"$out" 2>/dev/null &
    wine_poll 15 grep -q '^ready' "$out" 2>/dev/null
    stand_in_window=$(tr -d '\r' <"$out" | grep -m1 '^ready' | sed -E 's/.*hwnd=(0x[0-9a-f]+).*/\1/')
}

# The process handles the program opened, and those of them it closed, one a line, in order.
opened_handles() { program_returns "$1" OpenProcess | ret_value; }
closed_opened_handles() {
    program_calls "$1" CloseHandle | call_args | grep -xF -f <(opened_handles "$1"; echo none)
}

open_watch_dialog() {
    drive click "$icon_x" "$icon_y" 1 right >/dev/null
    drive wait-menu 5000 >/dev/null
    drive pick-menu "&Options" >/dev/null
    drive pick-menu "Exit &When Program Ends..." >/dev/null
    field hwnd "$(drive wait-dialog "Exit when a program ends" 5000)"
}

# screenshot RECT NAME: the rectangle "left,top,right,bottom" to the work folder and, when missing in
# docs/ or asked for, to docs/.
screenshot() {
    local left top right bottom
    IFS=, read -r left top right bottom <<<"$1"
    rm -f "$work/$2"
    if wine_poll 5 painted "$work/$2" "$((right - left))x$((bottom - top))+$left+$top" &&
        { [ ! -f "$docs/$2" ] || [ "${HALTIX_DOCS_SCREENSHOTS:-0}" = 1 ]; }; then
        mkdir -p "$docs" && cp "$work/$2" "$docs/$2"
    fi
}

# screensaver_starts TRACE: how often the program posted SC_SCREENSAVE, that is, performed the exit.
screensaver_starts() { program_calls "$1" PostMessageA | call_args | grep -c ',00000112,0000f140,00000000$'; }
# watch_looks TRACE: the program's WaitForSingleObject calls, as "HANDLE,TIMEOUT" lines.
watch_looks() { program_calls "$1" WaitForSingleObject | call_args; }
dialog_gone() { [ -n "$(field gone "$(drive wait-gone '#32770' 3000 "$1")")" ] && echo gone || echo open; }
# last_told TRACE: the last thing the program told the tray ("modify TIP", say).
last_told() { tray_told "$1" | awk -F, '{ print $(NF) }'; }

# --- 1. The dialog: pick the running test application, then close it ---

trace=$work/dialog.trace
name="dialog"
other_start brief "Brief - Note"
brief_window=$other_window brief_launcher=$other_launcher
other_start report "Report - Writer"
report_window=$other_window
other_launcher_report=$other_launcher
other_start studio "Render - Studio"
program_start "$trace" "$exe" /z /x:s
stand_in_start shell "$(wine_path -w "$work/stand-in-shell.log")"
shell_window=$stand_in_window
stand_in_start taskbar "Taskbar"
taskbar_window=$stand_in_window
dialog=$(open_watch_dialog)
expect "$name: opens with the caption \"Exit when a program ends\"" 1 "$([ -n "$dialog" ] && echo 1 || echo 0)"
entries=$(drive list-items "$dialog" 291)
expect "$name: lists the test application's window" 1 "$(grep -cx 'item=Render - Studio' <<<"$entries")"
expect "$name: lists neither the desktop nor the taskbar, both visible and titled" "1 1 0" \
    "$([ -n "$shell_window" ] && echo 1 || echo 0) $([ -n "$taskbar_window" ] && echo 1 || echo 0) $(grep -cxE 'item=(Program Manager|Taskbar)' <<<"$entries")"
expect "$name: nothing chosen at first" -1 "$(field selected "$entries")"
drive post "$shell_window" 0x12 0 0 >/dev/null  # its loop ends on WM_QUIT
drive post "$taskbar_window" 0x10 0 0 >/dev/null
drive click-control "$dialog" 1 >/dev/null
box=$(drive wait-box 5000)
expect "$name: OK with nothing chosen asks for a program" "Please choose a program from the list|exclamation" \
    "$(field text "$box")|$(field icon "$box")"
drive press-box OK >/dev/null
drive wait-gone '#32770' 3000 "$(field caption "$box")" >/dev/null
# A window closed while the dialog is open is refused, and the list is read again, now while the
# program's own dialog is up, visible and titled.
drive post "$brief_window" 0x10 0 0 >/dev/null
# shellcheck disable=SC2317  # called through wine_poll
brief_ended() { ! kill -0 "$brief_launcher" 2>/dev/null; }
wine_poll 10 brief_ended
drive choose "$dialog" 291 "Brief - Note" >/dev/null
drive click-control "$dialog" 1 >/dev/null
box=$(drive wait-box 5000)
expect "$name: a title whose window has gone is refused" 1 \
    "$(grep -cxE 'This window has been closed|This program has already ended' <<<"$(field text "$box")")"
drive press-box OK >/dev/null
# shellcheck disable=SC2317  # called through wine_poll
gone_title_unlisted() { ! grep -qx 'item=Brief - Note' <<<"$(drive list-items "$dialog" 291)"; }
wine_poll 5 gone_title_unlisted
entries=$(drive list-items "$dialog" 291)
expect "$name: read again, the list holds neither the gone title nor the program's own dialog" "0 0 1" \
    "$(grep -cx 'item=Brief - Note' <<<"$entries") $(grep -cxE 'item=(Exit when a program ends|Haltix95)' <<<"$entries") $(grep -cx 'item=Render - Studio' <<<"$entries")"
expect "$name: the dialog stays after that box" open "$([ -n "$(field hwnd "$(drive wait-dialog "Exit when a program ends" 0)")" ] && echo open || echo gone)"
drive choose "$dialog" 291 "Render - Studio" >/dev/null
# shellcheck disable=SC2317  # called through wine_poll
entry_chosen() { [ "$(field selected "$(drive list-items "$dialog" 291)")" -ge 0 ]; }
wine_poll 3 entry_chosen
expect "$name: the click chooses the entry" 1 "$(entry_chosen && echo 1 || echo 0)"
screenshot "$(field rect "$(drive wait-dialog "Exit when a program ends" 0)")" watch.png
drive click-control "$dialog" 1 >/dev/null
expect "$name: OK closes the dialog" gone "$(dialog_gone "Exit when a program ends")"
expect_soon "$name: the tray shows the watch" 5 "add Screensaver,modify Waiting for Render - Studio" tray_told "$trace"
wine_nothing_happens_for 1.5  # no exit while the program runs; the watch looks about once a second
asked=$(program_calls "$trace" GetWindowThreadProcessId | call_args | grep -c "^$(hex8 "$other_window"),")
expect "$name: the window's process asked for, then opened for synchronisation only" \
    "asked 00100000,00000000,$other_pid" \
    "$([ "$asked" -ge 1 ] && echo asked) $(program_calls "$trace" OpenProcess | call_args | tail -n 1)"
expect "$name: one 1000 ms timer" "1" "$(program_calls "$trace" SetTimer | call_args | grep -c ',000003e8,')"
looks=$(watch_looks "$trace")
expect "$name: looks at the process without waiting" 0 "$(grep -vc ',00000000$' <<<"$looks")"
expect_range "$name: about one look a second while it runs" 1 3 "$(grep -c . <<<"$looks")"
expect "$name: no exit while it runs" 0 "$(screensaver_starts "$trace")"
drive post "$other_window" 0x10 0 0 >/dev/null
wine_poll 10 other_ended
expect "$name: the test application has ended" 0 "$(other_running && echo 1 || echo 0)"
expect_soon "$name: the exit follows within the second" 3 1 screensaver_starts "$trace"
expect_soon "$name: the exit type's icon is back" 3 "add Screensaver,modify Waiting for Render - Studio,modify Screensaver" \
    tray_told "$trace"
expect "$name: the watched process's handle is closed, once" "1 $(opened_handles "$trace" | paste -sd,)" \
    "$(opened_handles "$trace" | grep -c .) $(closed_opened_handles "$trace" | paste -sd,)"
n=$(grep -c . <<<"$(watch_looks "$trace")")
wine_nothing_happens_for 2  # two seconds in which the ended watch would have looked twice
expect "$name: no look after the end" "$n" "$(grep -c . <<<"$(watch_looks "$trace")")"

name="dialog again"
dialog=$(open_watch_dialog)
expect "$name: the ended program has left the list" \
    "0 1" "$(grep -cx 'item=Render - Studio' <<<"$(drive list-items "$dialog" 291)") $(grep -cx 'item=Report - Writer' <<<"$(drive list-items "$dialog" 291)")"
drive keys escape >/dev/null
expect "$name: Esc closes it" gone "$(dialog_gone "Exit when a program ends")"
dialog=$(open_watch_dialog)
drive choose "$dialog" 291 "Report - Writer" 2 >/dev/null
expect "$name: a double click on a title is OK" gone "$(dialog_gone "Exit when a program ends")"
expect_soon "$name: the tray shows the new watch" 5 "modify Waiting for Report - Writer" last_told "$trace"
drive click "$icon_x" "$icon_y" >/dev/null
expect_soon "$name: a click on the icon stops it" 5 "modify Screensaver" last_told "$trace"
expect "$name: both watched processes' handles are closed, each once" "2 $(opened_handles "$trace" | paste -sd,)" \
    "$(opened_handles "$trace" | grep -c .) $(closed_opened_handles "$trace" | paste -sd,)"
expect "$name: the watched program runs on, and no exit came" "1 1" \
    "$(kill -0 "$other_launcher_report" 2>/dev/null && echo 1 || echo 0) $(screensaver_starts "$trace")"
program_stop "$name"
drive post "$report_window" 0x10 0 0 >/dev/null

# --- 2. "/p:TEXT" with a countdown; the watched program ends as in a crash ---

trace=$work/option.trace
name="'/p:backup /w:3'"
other_start backup "Backup - Progress"
program_start "$trace" "$exe" /z /x:s /p:BACKUP /w:3
expect "$name: the tray shows the watch from the start" "add Screensaver,modify Waiting for Backup - Progress" "$(tray_told "$trace")"
wine_nothing_happens_for 2  # no countdown while the program runs
expect "$name: no countdown while it runs" "" "$(field hwnd "$(drive wait-dialog Countdown 0)")"
kill -KILL "$other_unix_pid" 2>/dev/null
countdown=$(field hwnd "$(drive wait-dialog Countdown 5000)")
expect "$name: the countdown opens once the program has gone, showing 00:03" "00:03" \
    "$(field text "$(drive get-text "${countdown:-0}" 109)")"
expect "$name: no exit before the countdown ends" 0 "$(screensaver_starts "$trace")"
drive wait-gone '#32770' 6000 Countdown >/dev/null
expect_soon "$name: the exit comes when the countdown ends" 2 1 screensaver_starts "$trace"
program_stop "$name"

# --- 2b. a "/p" text longer than the values' 39 characters: "/w:3" after it is still read ---

trace=$work/long-text.trace
name="'/p:render-studio-version-twelve-main /w:3'"
other_start longtext "Render-Studio-Version-Twelve-Main - Scene 1"
program_start "$trace" "$exe" /z /x:s /p:render-studio-version-twelve-main /w:3
expect "$name: the tray shows the watch" "add Screensaver,modify Waiting for Render-Studio-Version-Twelve-Main - Scene 1" "$(tray_told "$trace")"
drive post "$other_window" 0x10 0 0 >/dev/null
countdown=$(field hwnd "$(drive wait-dialog Countdown 5000)")
expect "$name: the countdown shows the 3 s of '/w:3'" "00:03" "$(field text "$(drive get-text "${countdown:-0}" 109)")"
drive wait-gone '#32770' 6000 Countdown >/dev/null
expect_soon "$name: the exit comes when the countdown ends" 2 1 screensaver_starts "$trace"
program_stop "$name"

# --- 3. "/n /p:TEXT": no icon, the exit, then the end ---

trace=$work/immediate.trace
name="'/n /p:studio'"
other_start studio2 "Render - Studio"
wine_start "$trace" "$exe" /z /x:s /n /p:studio
wine_poll 15 wine_has_output watch_looks "$trace"  # the watch is armed: its first look
wine_nothing_happens_for 1.5  # no icon, and no end, while the program runs
expect "$name: no tray icon" "" "$(tray_told "$trace")"
expect "$name: runs on while the program runs" 1 "$(wine_last_ended && echo 0 || echo 1)"
drive post "$other_window" 0x10 0 0 >/dev/null
if wine_wait_exit 10; then
    expect "$name: ends with code 0 after the exit" 0 "$WINE_EXIT_CODE"
else
    fail "$name: ends after the exit" "still running 10 s after the program ended"
fi
expect "$name: performed the exit once" 1 "$(screensaver_starts "$trace")"

# --- 3b. a save while "/p:TEXT /w" watches, then a plain start ---

# stored NAME: the data of a value of the settings key, as `wine reg query` prints it.
stored() {
    wine_quiet reg query "$settings_key" /v "$1" </dev/null 2>/dev/null | tr -d '\r' |
        awk -v prefix="    $1    " 'index($0, prefix) == 1 { rest = substr($0, length(prefix) + 1)
            sub(/^REG_[A-Z_]+    /, "", rest); print rest; exit }'
}

trace=$work/saved.trace
name="'/p:studio /w:5', then Save"
other_start studio3 "Render - Studio"
studio3_window=$other_window
program_start "$trace" "$exe" /z /x:s /p:studio /w:5
drive click "$icon_x" "$icon_y" 1 right >/dev/null
drive wait-menu 5000 >/dev/null
drive pick-menu "C&hange Settings..." >/dev/null
registry=$(field hwnd "$(drive wait-dialog Registry 5000)")
drive click-control "${registry:-0}" 263 >/dev/null
drive click-control "${registry:-0}" 1 >/dev/null
box=$(drive wait-box 5000)
expect "$name: the save is done" "Registry settings changed" "$(field text "$box")"
drive press-box OK >/dev/null
expect "$name: no warning stored without a timed exit, its seconds kept" "0|5|0|0" \
    "$(stored WarnFlag)|$(stored WarnValue)|$(stored TimerFlag)|$(stored AtFlag)"
program_stop "$name"
trace=$work/after-save.trace
name="a plain start after that save"
program_start "$trace" "$exe"
wine_nothing_happens_for 1  # no refusal box
box=$(drive wait-box 0)
expect "$name: no box" "" "$(field text "$box")"
[ -n "$(field hwnd "$box")" ] && drive press-box OK >/dev/null  # a refused start: end it
expect "$name: the icon of the stored exit type" "add Screensaver" "$(tray_told "$trace")"
program_stop "$name"
drive post "$studio3_window" 0x10 0 0 >/dev/null
wine_reg_delete_key "$settings_key"

# --- 4. the session's end while a watch is armed, and a cancelled end ---

# With TRUE the watch stops and the program's end then performs nothing; with FALSE it goes on.
for ending in 1 0; do
    trace=$work/session-end-$ending.trace
    name="the session's end (WM_ENDSESSION $ending)"
    other_start ending$ending "Backup - Progress"
    program_start "$trace" "$exe" /z /x:s /p:backup
    expect "$name: the watch is armed" "add Screensaver,modify Waiting for Backup - Progress" "$(tray_told "$trace")"
    expect "$name: the program agrees to the end" "result=1" "$(drive send "$main_window" 0x11 0 0 | tr -d '\r')"
    drive send "$main_window" 0x16 "$ending" 0 >/dev/null  # sent: handled when the call returns
    drive post "$other_window" 0x10 0 0 >/dev/null
    wine_poll 10 other_ended
    if [ "$ending" = 1 ]; then
        wine_nothing_happens_for 2.5  # two of the watch's looks, a second apart
        expect "$name: the watch is stopped" "modify Screensaver" "$(last_told "$trace")"
        expect "$name: the program's end performs no exit" 0 "$(screensaver_starts "$trace")"
        drive click "$icon_x" "$icon_y" >/dev/null
        wine_nothing_happens_for 1.5
        expect "$name: a click performs nothing either" 0 "$(screensaver_starts "$trace")"
    else
        expect_soon "$name: the exit follows the program's end as before" 3 1 screensaver_starts "$trace"
    fi
    program_stop "$name"
done

# --- 5. a title longer than the list ---

trace=$work/long.trace
name="a long title"
long_title="Quarterly figures for the northern region, final version - Spreadsheet Editor"
other_start long "$long_title"
long_window=$other_window
program_start "$trace" "$exe" /z /x:s
dialog=$(open_watch_dialog)
entries=$(drive list-items "$dialog" 291)
expect "$name: is listed whole" 1 "$(grep -cxF "item=$long_title" <<<"$entries")"
extent=$(sed -nE 's/^extent=([0-9]+) .*/\1/p' <<<"$entries" | tr -d '\r')
width=$(sed -nE 's/.* width=([0-9]+).*/\1/p' <<<"$entries" | tr -d '\r')
expect "$name: the horizontal scroll bar reaches beyond the list's width" 1 \
    "$([ "${extent:-0}" -gt "${width:-0}" ] && echo 1 || echo 0)"
drive keys escape >/dev/null
program_stop "$name"
drive post "$long_window" 0x10 0 0 >/dev/null

# --- 6. a Japanese Windows (code page 932): the tip is cut between characters ---

# Wine takes its code page from the Unix locale; a Japanese one of our own (localedef, LOCPATH) gives
# the program and the test application code page 932. The title is "Render" and 30 katakana of two
# bytes each: the tip holds 63 bytes, so "Waiting for " and the title end after 22 of them (62
# bytes), not on the lead byte of the 23rd.
name="code page 932"
tip_bytes() { sed -E 's/\\x?[0-9a-fA-F]{2}/#/g' | tr -d '\n' | wc -c; }
if localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1 ||
    { mkdir -p "$work/locale" && localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1; }; then
    saved_lang=${LANG:-} saved_lc_all=${LC_ALL:-}
    export LOCPATH=$work/locale LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
    japanese_title="Render$(for _ in $(seq 30); do printf '\xe3\x83\xac'; done)"
    other_start japanese "$japanese_title"
    japanese_window=$other_window
    trace=$work/japanese.trace
    program_start "$trace" "$exe" /z /x:s /p:render
    tip=$(tray_told "$trace" | awk -F, '{ print $(NF) }' | sed 's/^modify //')
    expect "$name: the tip is the watch's" 1 "$(grep -c '^Waiting for Render' <<<"$tip")"
    expect "$name: the tip ends after a whole character (62 bytes, not 63)" 62 "$(printf '%s' "$tip" | tip_bytes)"
    program_stop "$name"
    drive post "$japanese_window" 0x10 0 0 >/dev/null
    unset LOCPATH
    LANG=$saved_lang LC_ALL=$saved_lc_all
    [ -n "$LC_ALL" ] || unset LC_ALL
else
    echo "SKIP $name: no Japanese locale can be made here (localedef and the ja_JP locale source)"
fi

# --- 7. refused starts and the option list ---

trace=$work/nomatch.trace
name="'/p:' with no such window"
wine_start "$trace" "$exe" /z /p:no-such-title
box=$(drive wait-box 10000)
expect "$name: a box names the text" "No window title contains \"no-such-title\"|exclamation" \
    "$(field text "$box")|$(field icon "$box")"
drive press-box OK >/dev/null
if wine_wait_exit 10; then expect "$name: ends with code 0" 0 "$WINE_EXIT_CODE"; else fail "$name: ends" "still running"; fi
expect "$name: no tray icon" "" "$(tray_told "$trace")"

trace=$work/help.trace
name="'/?'"
wine_start "$trace" "$exe" /z /e:s /e:b /?
box=$(drive wait-box 10000)
expect "$name: the box's caption and icon" "Haltix95|asterisk" "$(field caption "$box")|$(field icon "$box")"
expect "$name: it lists '/p:title'" 1 "$(grep -c '/p:title' <<<"$(field text "$box")")"
IFS=, read -r left top right bottom <<<"$(field rect "$(drive wait-window '#32770' Haltix95 2000)")"
expect_range "$name: the box is at most 640 pixels wide" 1 640 "$((right - left))"
expect_range "$name: the box is at most 480 pixels high" 1 480 "$((bottom - top))"
screenshot "$left,$top,$right,$bottom" options.png
drive press-box OK >/dev/null
if wine_wait_exit 10; then expect "$name: ends with code 0" 0 "$WINE_EXIT_CODE"; else fail "$name: ends" "still running"; fi
expect "$name: no tray icon" "" "$(tray_told "$trace")"

# With Large Fonts (120 dpi) every text of the box is a quarter larger. The session starts anew for
# it, and the prefix gets its 96 dpi back at the end (open_checks sets it too).
name="'/?' with Large Fonts (120 dpi)"
wine_set_dpi 120
wine_server_stop
wine_desktop_start "$driver"
wine_start - "$exe" /z /?
box=$(drive wait-box 10000)
expect "$name: the box is there" "Haltix95" "$(field caption "$box")"
IFS=, read -r left top right bottom <<<"$(field rect "$(drive wait-window '#32770' Haltix95 2000)")"
expect_range "$name: the box is at most 640 pixels wide" 1 640 "$((right - left))"
expect_range "$name: the box is at most 480 pixels high" 1 480 "$((bottom - top))"
drive press-box OK >/dev/null
if wine_wait_exit 10; then expect "$name: ends with code 0" 0 "$WINE_EXIT_CODE"; else fail "$name: ends" "still running"; fi
wine_set_dpi 96

finish
