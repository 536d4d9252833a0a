#!/usr/bin/env bash
# Drives the real Haltix95.exe's Timed Exit Options, warning-text and Run before exit dialogs under Wine
# as a user does, and checks what the program then does: the timers it sets, the countdown it shows,
# the tray it tells, the programs it runs before the exit, and Wine's own file dialog behind Browse.
#
# Usage: dialog-timed-tests.sh BUILD_WIN32_DIR   (the folder holding Haltix95.exe, haltix-driver.exe, testapp.exe)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.
# The screensaver type is the exit of every case that lets an exit happen: its action posts one message
# to the desktop window and leaves the Wine session standing. The case that counts down to a shutdown
# aborts the countdown. Screenshots of the three dialogs go to docs/ when missing there or when
# HALTIX_DOCS_SCREENSHOTS=1 asks for new ones.

set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

start_checks "${1:?usage: dialog-timed-tests.sh BUILD_WIN32_DIR}" wine-dialog-timed
docs=$(cd "$here/../.." && pwd)/docs
wine_relay_include "MessageBoxA;Shell_NotifyIconA;MultiByteToWideChar;SetTimer;KillTimer;PostMessageA;CreateProcessA;GetOpenFileNameA;OpenFile;ExitWindowsEx;CreateDialogParamA"

# The program runs the test application before the exit; it lies in a folder of the prefix.
testapp=$build/testapp.exe
mkdir -p "$WINEPREFIX/drive_c/haltixtest"
cp "$testapp" "$WINEPREFIX/drive_c/haltixtest/testapp.exe"
win_testapp='C:\haltixtest\testapp.exe'
# A copy in a folder whose full path is longer than the 127 characters of OpenFile's record.
long_folder=haltixtest/a-folder-with-a-name-long-enough-to-take-the-path-of-the-file-in-it-well-past-the-hundred-and-twenty-seven-characters-that-the-record-holds
mkdir -p "$WINEPREFIX/drive_c/$long_folder"
cp "$testapp" "$WINEPREFIX/drive_c/$long_folder/testapp.exe"
win_long_testapp="C:\\${long_folder//\//\\}\\testapp.exe"
# A copy in a folder whose name holds a blank.
mkdir -p "$WINEPREFIX/drive_c/Program Files/Haltix Tool"
cp "$testapp" "$WINEPREFIX/drive_c/Program Files/Haltix Tool/testapp.exe"
win_blank_testapp='C:\Program Files\Haltix Tool\testapp.exe'
# A copy whose path is longer than the 199 characters a slot takes, also in its short form: every
# folder below C:\haltixtest has an 8.3 name already.
deep_folder=haltixtest
while [ ${#deep_folder} -lt 200 ]; do deep_folder+=/FOLDER$((${#deep_folder} % 10)); done
mkdir -p "$WINEPREFIX/drive_c/$deep_folder"
cp "$testapp" "$WINEPREFIX/drive_c/$deep_folder/TESTAPP.EXE"
win_deep_testapp="C:\\${deep_folder//\//\\}\\TESTAPP.EXE"

# Where the one icon sits: the right end of the taskbar.
icon_x=790 icon_y=590

# The user's action that performs the exit, or arms it in timeout mode: a click on the tray icon.
exit_action() { drive click "$icon_x" "$icon_y" >/dev/null; }

# --- driving the program ---

# open_dialog ITEM TITLE: a right click on the icon, then "&Options" and ITEM picked from its menu;
# prints the handle of the dialog that opens.
open_dialog() {
    drive click "$icon_x" "$icon_y" 1 right >/dev/null
    drive wait-menu 5000 >/dev/null
    drive pick-menu "&Options" >/dev/null
    drive pick-menu "$1" >/dev/null
    field hwnd "$(drive wait-dialog "$2" 5000)"
}

# click DIALOG ID: a real click on the control. What it changes is read by a check that polls for it.
click() { drive click-control "$1" "$2" >/dev/null; }

text_of() { field text "$(drive get-text "$1" "$2")"; }

# focused DIALOG ID: succeeds when the control has the keyboard focus.
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
focused() { drive controls "$1" | grep -q "^id=$2 .* focus=1 "; }

# replace_text DIALOG ID TEXT: clicks into the edit, selects all it holds and types TEXT over it;
# returns once the edit shows TEXT (5 s at most).
replace_text() {
    click "$1" "$2"
    wine_poll 5 focused "$1" "$2"
    drive keys ctrl+end >/dev/null
    drive keys ctrl+shift+home >/dev/null
    drive keys delete >/dev/null
    [ -n "$3" ] && drive type "$3" >/dev/null
    wine_poll 5 output_is "$3" text_of "$1" "$2"
}

# state DIALOG ID...: "enabled/checked" of each control, e.g. "1/0 0/0".
state() {
    local dialog=$1 listing id line out=()
    shift
    listing=$(drive controls "$dialog")
    for id in "$@"; do
        line=$(grep -m1 "^id=$id " <<<"$listing")
        out+=("$(sed -E 's/.* enabled=([01]) .* checked=([012]) .*/\1\/\2/' <<<"$line")")
    done
    echo "${out[*]}"
}

# dialog_gone TITLE: "gone" once no dialog of that title is left (3 s at most), else "open".
dialog_gone() { [ -n "$(field gone "$(drive wait-gone '#32770' 3000 "$1")")" ] && echo gone || echo open; }
# dialog_shown TITLE: "open" while a visible dialog of that title is there now, else "gone".
dialog_shown() { [ -n "$(field hwnd "$(drive wait-dialog "$1" 0)")" ] && echo open || echo gone; }

# no_box: succeeds when no message box is open.
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
no_box() { [ -z "$(field hwnd "$(drive wait-box 0)")" ]; }

# The error box: its text and icon, then OK; returns once the box has closed.
error_box() {
    local box
    box=$(drive wait-box 5000)
    echo "$(field text "$box")|$(field icon "$box")"
    drive press-box OK >/dev/null
    wine_poll 5 no_box
}

# screenshot TITLE NAME: the dialog's rectangle once it is painted, to the work folder and, when
# missing there or asked for, to docs/.
screenshot() {
    local left top right bottom geometry
    IFS=, read -r left top right bottom <<<"$(field rect "$(drive wait-dialog "$1" 0)")"
    geometry="$((right - left))x$((bottom - top))+$left+$top"
    rm -f "$work/$2"
    if wine_poll 5 painted "$work/$2" "$geometry" &&
        { [ ! -f "$docs/$2" ] || [ "${HALTIX_DOCS_SCREENSHOTS:-0}" = 1 ]; }; then
        mkdir -p "$docs" && cp "$work/$2" "$docs/$2"
    fi
}

# timer_delays TRACE: the delays of the program's SetTimer calls, in milliseconds, in order.
timer_delays() {
    program_calls "$1" SetTimer | call_args | while IFS=, read -r _ _ delay _; do echo $((16#$delay)); done | paste -sd' ' -
}

# screensaver_starts TRACE: how often the program posted SC_SCREENSAVE, that is, performed the exit.
screensaver_starts() { program_calls "$1" PostMessageA | call_args | grep -c "$screensaver_post_args\$"; }

# --- 1. Timeout mode: 3 s with a 2 s countdown, armed by the next tray click ---

trace=$work/timeout.trace
name="timeout 3 s, warning 2 s"
program_start "$trace" "$exe" /z /x:s
dialog=$(open_dialog "&Timed Exit..." "Timed Exit Options")
expect "$name: opened with no timed exit: warning and Countdown Text disabled, No timed exit selected" \
    "0/0 0/0 1/1" "$(state "$dialog" 105 215 106)"
click "$dialog" 102
expect_soon "$name: timeout mode shows the stored 30 s" 3 30 text_of "$dialog" 107
expect_soon "$name: timeout mode enables its edit, disables the clock time's, enables the warning" 3 \
    "1/1 1/0 0/0 1/0 1/0 1/0" state "$dialog" 102 107 108 111 105 106
click "$dialog" 105
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
warning_shown() { echo "$(text_of "$dialog" 111) $(state "$dialog" 111 215)"; }
expect_soon "$name: ticking the warning shows the stored 10 s and enables Countdown Text" 3 \
    "10 1/0 1/0" warning_shown
screenshot "Timed Exit Options" timed-exit.png
replace_text "$dialog" 107 3
replace_text "$dialog" 111 2
click "$dialog" 1
expect "$name: OK closes the dialog" gone "$(dialog_gone "Timed Exit Options")"
expect "$name: OK arms nothing in timeout mode" "" "$(timer_delays "$trace")"
exit_action
countdown=$(field hwnd "$(drive wait-dialog Countdown 4000)")
expect "$name: the countdown opens showing 00:02" "00:02" "$(text_of "$countdown" 109)"
drive wait-gone '#32770' 5000 Countdown >/dev/null
expect_soon "$name: the exit is performed once" 5 1 screensaver_starts "$trace"
expect "$name: exit timer 3000 ms, warning 1000 ms before it, then the 1 s tick" \
    "3000 1000 1000" "$(timer_delays "$trace")"
expect_soon "$name: the tray shows the timed exit, then the exit type again" 3 \
    "add Screensaver,modify Timed Exit,modify Screensaver" tray_told "$trace"
program_stop "$name"

# --- 2. "Invalid time" for 0; the refused value stays, so the next click fires at once ---

trace=$work/invalid.trace
name="timeout 0"
program_start "$trace" "$exe" /z /x:s
dialog=$(open_dialog "&Timed Exit..." "Timed Exit Options")
click "$dialog" 102
replace_text "$dialog" 107 0
click "$dialog" 1
expect "$name: OK is refused with the error box" "Invalid time|exclamation" "$(error_box)"
expect "$name: the dialog stays open" open "$(dialog_shown "Timed Exit Options")"
click "$dialog" 2
expect "$name: Cancel closes it" gone "$(dialog_gone "Timed Exit Options")"
exit_action
expect_soon "$name: the next click arms an exit timer of 0 ms" 5 0 timer_delays "$trace"
expect_soon "$name: which performs the exit at once" 5 1 screensaver_starts "$trace"
program_stop "$name"

# --- 3. Clock mode a few seconds ahead: armed by OK at once ---

trace=$work/clock.trace
name="clock time 6 s ahead"
if [ "$(date +%H)" = 00 ]; then
    # In the first hour after midnight hhmmss 00xxxx means the coming midnight's hour: not a few seconds.
    wine_note "skipping the clock-time case in the first hour of the day"
else
    program_start "$trace" "$exe" /z /x:s
    dialog=$(open_dialog "&Timed Exit..." "Timed Exit Options")
    click "$dialog" 103
    # shellcheck disable=SC2317  # called through wine_poll or expect_soon
    clock_shown() { echo "$(text_of "$dialog" 108)|$(text_of "$dialog" 107)|$(state "$dialog" 107)"; }
    expect_soon "$name: clock mode shows the stored 230000, the timeout edit empty and disabled" 3 \
        "230000||0/0" clock_shown
    replace_text "$dialog" 108 "$(date -d '+6 seconds' +%H%M%S)"
    click "$dialog" 1
    expect "$name: OK closes the dialog" gone "$(dialog_gone "Timed Exit Options")"
    expect_soon "$name: OK arms at once: the tray shows Timed Exit" 3 "add Screensaver,modify Timed Exit" tray_told "$trace"
    expect_soon "$name: the exit is performed at the time" 10 1 screensaver_starts "$trace"
    program_stop "$name"
fi

# --- 3b. Clock mode 10 s ahead with a 60 s warning: refused, and the exit never fires meanwhile ---

trace=$work/clock-refused.trace
name="clock time 10 s ahead, warning 60 s"
if [ "$(date +%H)" = 00 ] || [ "$(date -d '+10 seconds' +%H)" = 00 ]; then
    wine_note "skipping the refused clock-time case in the first hour of the day"
else
    program_start "$trace" "$exe" /z /x:s
    dialog=$(open_dialog "&Timed Exit..." "Timed Exit Options")
    click "$dialog" 103
    typed=$(date +%s%3N)
    replace_text "$dialog" 108 "$(date -d '+10 seconds' +%H%M%S)"
    click "$dialog" 105
    replace_text "$dialog" 111 60
    click "$dialog" 1
    box=$(drive wait-box 5000)
    expect "$name: the warning is refused" "Warning time is bigger than timeout" "$(field text "$box")"
    # Nothing can show that the exit does not come but the time passing: past the clock time.
    wine_nothing_happens_until $((typed + 12000))
    expect "$name: no exit while the box is up" 0 "$(screensaver_starts "$trace")"
    expect "$name: the exit timer is killed before the box is shown" "KillTimer MessageBoxA" \
        "$(program_calls "$trace" 'KillTimer|MessageBoxA' | head -n 2 | sed -E 's/.*user32\.([A-Za-z]+)\(.*/\1/' | paste -sd' ')"
    drive press-box OK >/dev/null
    expect "$name: then Invalid time" "Invalid time|exclamation" "$(error_box)"
    expect "$name: the dialog stays open" open "$(dialog_shown "Timed Exit Options")"
    click "$dialog" 2
    expect "$name: nothing is performed afterwards" 0 "$(screensaver_starts "$trace")"
    program_stop "$name"
fi

# --- 3c. Clock times with colons: "/a:hh:mm:ss" and the field both arm an hour ahead ---

# exit_delay_ms TRACE: the delay of the program's last timer, the exit timer of the armed clock time.
exit_delay_ms() { timer_delays "$1" | awk '{ print $NF }'; }

trace=$work/clock-colons-line.trace
name="'/a:hh:mm:ss' an hour ahead"
program_start "$trace" "$exe" /z /x:s "/a:$(date -d '+1 hour' +%H:%M:%S)"
expect "$name: no box" "" "$(field text "$(drive wait-box 0)")"
expect "$name: armed at once" "add Screensaver,modify Timed Exit" "$(tray_told "$trace")"
expect_range "$name: the exit timer runs for an hour, not to another time" 3595000 3600000 "$(exit_delay_ms "$trace")"
program_stop "$name"

trace=$work/clock-colons-field.trace
name="clock time hh:mm:ss an hour ahead in the field"
program_start "$trace" "$exe" /z /x:s
dialog=$(open_dialog "&Timed Exit..." "Timed Exit Options")
click "$dialog" 103
typed=$(date -d '+1 hour' +%H:%M:%S)
replace_text "$dialog" 108 "$typed"
expect "$name: the field takes all eight characters" "$typed" "$(text_of "$dialog" 108)"
click "$dialog" 1
expect "$name: OK closes the dialog" gone "$(dialog_gone "Timed Exit Options")"
expect_soon "$name: OK arms at once" 3 "add Screensaver,modify Timed Exit" tray_told "$trace"
expect_range "$name: the exit timer runs for an hour" 3595000 3600000 "$(exit_delay_ms "$trace")"
drive click "$icon_x" "$icon_y" >/dev/null  # the user aborts it
expect_soon "$name: a click stops it" 3 "add Screensaver,modify Timed Exit,modify Screensaver" tray_told "$trace"
dialog=$(open_dialog "&Timed Exit..." "Timed Exit Options")
expect_soon "$name: the next opening shows the time as stored, hhmmss" 3 "${typed//:/}" text_of "$dialog" 108
replace_text "$dialog" 108 "22:61"
click "$dialog" 1
expect "$name: 22:61 is refused" "Invalid time|exclamation" "$(error_box)"
expect "$name: the dialog stays open" open "$(dialog_shown "Timed Exit Options")"
click "$dialog" 2
expect "$name: nothing armed by the refusal" "add Screensaver,modify Timed Exit,modify Screensaver,modify Screensaver" "$(tray_told "$trace")"
program_stop "$name"

# --- 4. The warning text: generated for the exit type, changed to two lines, shown by the countdown ---

trace=$work/warning-text.trace
name="warning text"
program_start "$trace" "$exe" /z
dialog=$(open_dialog "&Timed Exit..." "Timed Exit Options")
click "$dialog" 102
replace_text "$dialog" 107 6
click "$dialog" 105
replace_text "$dialog" 111 4
click "$dialog" 215
text_dialog=$(field hwnd "$(drive wait-dialog "Enter warning window text" 5000)")
expect "$name: the dialog opens with the generated text" "Counting down to shutdown" "$(text_of "$text_dialog" 216)"
screenshot "Enter warning window text" warning-text.png
replace_text "$text_dialog" 216 "Lights out"
drive keys ctrl+enter >/dev/null
drive type "in a moment" >/dev/null
expect_soon "$name: Ctrl+Enter starts a new line" 3 'Lights out\r\nin a moment' text_of "$text_dialog" 216
drive keys enter >/dev/null
expect "$name: Enter presses OK" gone "$(dialog_gone "Enter warning window text")"
click "$dialog" 1
expect "$name: the options are accepted" gone "$(dialog_gone "Timed Exit Options")"
exit_action
armed=$(date +%s%3N)
countdown=$(field hwnd "$(drive wait-dialog Countdown 5000)")
expect "$name: the countdown shows the two lines" 'Lights out\r\nin a moment' "$(text_of "$countdown" 116)"
click "$countdown" 113
expect "$name: Abort closes the countdown" gone "$(dialog_gone Countdown)"
# Nothing can show that the exit never comes but the time passing: wait past its moment, 6 s after arming.
wine_nothing_happens_until $((armed + 8000))
expect "$name: after Abort nothing shuts down" 0 "$(program_calls "$trace" ExitWindowsEx | wc -l)"
program_stop "$name"

# --- 5. Run before exit: a typed command line is run, and waited for, before the exit ---

trace=$work/run-before.trace
name="run before exit"
program_start "$trace" "$exe" /z /x:s
dialog=$(open_dialog "Ru&n before Exit..." "Run before exit")
expect "$name: opened with the switch off: edits and Browse buttons disabled" \
    "1/0 0/0 0/0 0/0 0/0" "$(state "$dialog" 214 204 199 213 203)"
click "$dialog" 214
expect_soon "$name: the switch enables them" 3 "1/1 1/0 1/0 1/0 1/0" state "$dialog" 214 204 199 213 203
replace_text "$dialog" 204 "$win_testapp sleep 2"
screenshot "Run before exit" run-before-exit.png
click "$dialog" 1
expect "$name: OK closes the dialog" gone "$(dialog_gone "Run before exit")"
exit_action
# started_in_order: the program run before the exit and the exit itself, as the trace shows them.
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
started_in_order() {
    program_calls "$trace" "CreateProcessA|PostMessageA" | grep -E "CreateProcessA|$screensaver_post_args" |
        sed -E 's/.*\.(CreateProcessA|PostMessageA)\(.*/\1/' | paste -sd' ' -
}
expect_soon "$name: the program starts first, then the exit" 10 "CreateProcessA PostMessageA" started_in_order
# The trace writes a backslash of a text argument as two.
expect "$name: with the command line as typed" "\"${win_testapp//\\/\\\\} sleep 2\"" \
    "$(program_calls "$trace" CreateProcessA | call_args | cut -d, -f2 | sed -E 's/^[0-9a-f]{8} //')"

# --- 6. Browse: Wine's file dialog names a file; a path longer than OpenFile's record stays whole ---

name="Browse"
dialog=$(open_dialog "Ru&n before Exit..." "Run before exit")
expect "$name: the slot typed before is shown again" "$win_testapp sleep 2" "$(text_of "$dialog" 204)"
# browse DIALOG BUTTON PATH: Browse, then the path typed into the file dialog's name field and Enter.
browse() {
    click "$1" "$2"
    local open
    open=$(field hwnd "$(drive wait-dialog Open 5000)")
    if [ -z "$open" ]; then
        echo "no file dialog"
        return
    fi
    drive type "$3" >/dev/null
    drive keys enter >/dev/null
    drive wait-gone '#32770' 5000 Open >/dev/null
}
browse "$dialog" 201 "$win_testapp"
expect_soon "$name: the chosen file goes into slot 2's edit" 3 "$win_testapp" text_of "$dialog" 211
browse "$dialog" 202 "$win_long_testapp"
expect_soon "$name: a file whose path has ${#win_long_testapp} characters goes in whole" 3 "$win_long_testapp" \
    text_of "$dialog" 212
browse "$dialog" 203 'C:\haltixtest\no-such-program.exe'
expect "$name: a file that is not there is reported" "Cannot find file|exclamation" "$(error_box)"
expect "$name: and its edit stays empty" "" "$(text_of "$dialog" 213)"
browse "$dialog" 203 "$win_deep_testapp"
expect "$name: a file whose path has ${#win_deep_testapp} characters and no shorter form is refused" \
    "The path of this file is longer than 199 characters. Choose a file with a shorter path.|exclamation" "$(error_box)"
expect "$name: and its edit stays as it was" "" "$(text_of "$dialog" 213)"
expect "$name: OpenFile tests the paths its record can hold, and only those" \
    "\"${win_testapp//\\/\\\\}\" \"C:\\\\haltixtest\\\\no-such-program.exe\"" \
    "$(program_calls "$trace" OpenFile | call_args | cut -d, -f1 | sed -E 's/^[0-9a-f]{8} //' | paste -sd' ' -)"
click "$dialog" 2
expect "$name: Cancel closes the dialog" gone "$(dialog_gone "Run before exit")"
expect "$name: nothing chosen is run by the dialog" 1 "$(program_calls "$trace" CreateProcessA | wc -l)"
program_stop "$name"

# --- 7. Browse: a program whose path holds a blank goes in quotes, and the quoted entry starts ---

# Unquoted, the command line would start C:\Program.exe, which is here: another copy of the test
# application, which ends at once on the words it would be given.
cp "$testapp" "$WINEPREFIX/drive_c/Program.exe"
trace=$work/run-quoted.trace
name="Browse, a program in a folder with a blank"
program_start "$trace" "$exe" /z /x:s
dialog=$(open_dialog "Ru&n before Exit..." "Run before exit")
click "$dialog" 214
browse "$dialog" 199 "$win_blank_testapp"
expect "$name: the path goes into the edit in quotes" "\"$win_blank_testapp\"" "$(text_of "$dialog" 204)"
click "$dialog" 204
drive keys end >/dev/null
drive type " sleep 2" >/dev/null  # the user adds the program's words after it
click "$dialog" 1
expect "$name: OK closes the dialog" gone "$(dialog_gone "Run before exit")"
clicked_ms=$(date +%s%3N)
exit_action
wine_poll 10 output_is 1 screensaver_starts "$trace"
waited_ms=$(($(date +%s%3N) - clicked_ms))
expect "$name: the exit is performed" 1 "$(screensaver_starts "$trace")"
expect "$name: CreateProcessA started it" 00000001 "$(program_returns "$trace" CreateProcessA | ret_value)"
expect_range "$name: the exit waited for the 2 s of the chosen program, not for C:\\Program.exe" 2000 10000 "$waited_ms"
program_stop "$name"
rm -f "$WINEPREFIX/drive_c/Program.exe"

finish
