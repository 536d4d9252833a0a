#!/usr/bin/env bash
# Drives the real Haltix95.exe from its tray icon in Wine's notification area, as a user does: clicks,
# the right-click and Shift+click menus, their commands, the Set Hotkey dialog.
#
# Usage: tray-click-tests.sh BUILD_WIN32_DIR   (the folder holding Haltix95.exe and haltix-driver.exe)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.
# The screensaver type is used throughout: its action posts one message to the desktop window and
# leaves the Wine session standing, so a click that performs the exit can be watched safely. The last
# check reboots, which ends Wine's session; nothing runs after it.
# A popup menu cannot be read from another process under Wine (its menus are per process), so the
# menus' check marks and greying are read from the relay trace of the calls that set them.
# Screenshots of the right-click menu and the Set Hotkey dialog go to docs/ when none is there yet,
# or when HALTIX_DOCS_SCREENSHOTS=1 asks for new ones.

set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

start_checks "${1:?usage: tray-click-tests.sh BUILD_WIN32_DIR}" wine-tray-clicks
docs=$(cd "$here/../.." && pwd)/docs
wine_relay_include "MessageBoxA;CreateWindowExA;Shell_NotifyIconA;MultiByteToWideChar;RegisterHotKey;UnregisterHotKey;GetDesktopWindow;PostMessageA;ExitWindowsEx;CheckMenuItem;EnableMenuItem;TrackPopupMenuEx"

# Where the one icon sits: the right end of the taskbar.
icon_x=790 icon_y=590

# --- the program's session and what its trace shows ---

# start_app NAME ARGS...: starts the program with a trace of its own ($trace) and waits for its window.
start_app() {
    trace=$work/$1.trace
    shift
    program_start "$trace" "$exe" "$@"
}

# How often the program posted SC_SCREENSAVE to the desktop window: the screensaver exit performed.
screensaver_starts() { program_calls "$trace" PostMessageA | call_args | grep -c "$screensaver_post_args\$"; }

# box_closed HWND: succeeds when the message box HWND is no longer the open one.
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
box_closed() { [ "$(field hwnd "$(drive wait-box 0)")" != "$1" ]; }

# answer_confirms: answers every "Confirm" box that opens with Yes; prints how many there were.
answer_confirms() {
    local boxes=0 box
    while box=$(drive wait-box 1500) && [ "$(field caption "$box")" = Confirm ]; do
        drive press-box Yes >/dev/null
        boxes=$((boxes + 1))
        wine_poll 5 box_closed "$(field hwnd "$box")"
    done
    echo "$boxes"
}

right_click() { drive click "$icon_x" "$icon_y" 1 right >/dev/null; drive wait-menu 5000 >/dev/null; }

# menu_open: succeeds while a popup menu is open.
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
menu_open() { [ -n "$(field hwnd "$(drive wait-menu 0)")" ]; }

# A left click with Shift held down, as the user's keyboard holds it: the click comes once the system
# sees Shift down, and Shift stays down until the menu that the click opens is there.
shift_click() {
    xdotool keydown Shift_L
    wine_poll 5 output_is down=1 drive key-state shift
    drive click "$icon_x" "$icon_y" >/dev/null
    wine_poll 5 menu_open
    xdotool keyup Shift_L
    drive wait-menu 5000 >/dev/null
}

# pick PATH...: picks the items of the open menu one level after the other ("&Options" "Use &Hotkey...");
# each pick returns once its menu level has closed or its submenu has opened.
pick() {
    local item
    for item in "$@"; do drive pick-menu "$item" >/dev/null; done
}

# menu_state N: the state the program gave a menu before it opened it the Nth time, as
# "marked COMMANDS; greyed POSITIONS", replayed from its CheckMenuItem and EnableMenuItem calls on that
# menu (by position or by command; the exit types sit at the same positions in both menus).
menu_state() {
    local -A mark=() grey=()
    local -a at=(10 20 30 50 40 70 - 60 80 90)  # the command at each position
    local line function menu item flags opened=0 marked="" greyed="" key
    while IFS= read -r line; do
        function=${line#*user32.}
        function=${function%%(*}
        IFS=, read -r menu item flags _ <<<"$(call_args <<<"$line")"
        if [ "$function" = TrackPopupMenuEx ]; then
            opened=$((opened + 1))
            [ "$opened" -eq "$1" ] && break
            continue
        fi
        item=$((16#$item)) flags=$((16#$flags))
        case $function in
            CheckMenuItem)
                if ((flags & MF_BYPOSITION)); then
                    ((item < ${#at[@]})) && [ "${at[item]}" != - ] || continue
                    item=${at[item]}
                fi
                mark[$menu,$item]=$(((flags & MF_CHECKED) != 0)) ;;
            EnableMenuItem)
                ((flags & MF_BYPOSITION)) && grey[$menu,$item]=$(((flags & MF_GRAYED) != 0)) ;;
        esac
    done < <(program_calls "$trace" 'CheckMenuItem|EnableMenuItem|TrackPopupMenuEx')
    for item in $(seq 0 255); do
        key=$menu,$item
        [ "${mark[$key]:-0}" = 1 ] && marked+="${marked:+,}$item"
        [ "$item" -lt 32 ] && [ "${grey[$key]:-0}" = 1 ] && greyed+="${greyed:+,}$item"
    done
    echo "marked ${marked:-none}; greyed ${greyed:-none}"
}

# keep_screenshot NAME GEOMETRY: a picture of part of the screen for the README, once it is painted.
keep_screenshot() {
    rm -f "$work/$1"
    if wine_poll 5 painted "$work/$1" "$2" && { [ ! -f "$docs/$1" ] || [ "${HALTIX_DOCS_SCREENSHOTS:-0}" = 1 ]; }; then
        mkdir -p "$docs" && cp "$work/$1" "$docs/$1"
    fi
}

# --- 1. clicks on the icon ---

# COMMAND LINE|CLICKS|TRAY|CONFIRM BOXES
#   CLICKS: "1" a single click, "2" a double click, "1 1" two single clicks a second apart;
#   TRAY: what the tray is told from the add on;
#   CONFIRM BOXES: how many "Are you sure" questions the clicks brought up (each answered Yes, and each
#   then starts the screensaver). A timed exit armed by a click is aborted by the next one.
tray_clicks=(
    "/z /x:s /f:c|1|add Screensaver|1"
    "/z /x:s /f:c|2|add Screensaver|1"
    "/z /x:s /f:c /f:d|1|add Screensaver|0"
    "/z /x:s /f:c /f:d|2|add Screensaver|1"
    "/z /x:s /f:c|1 1|add Screensaver|1"
    "/z /x:s /f:c /t:600|1|add Screensaver,modify Timed Exit|0"
    "/z /x:s /f:c /t:600|1 1|add Screensaver,modify Timed Exit,modify Screensaver|0"
)

# The notification area passes a press on as the icon's callback message, the mouse message in
# lParam: presses_reached counts those of WM_LBUTTONDOWN in the trace.
presses_reached() {
    grep -cE "Call window proc [0-9A-F]+ \(hwnd=[0-9A-F]+,msg=WM_USER\+500,wp=[0-9A-F]+,lp=00000201\)" "$trace"
}
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
more_presses_than() { [ "$(presses_reached)" -gt "$1" ]; }

number=0
for case in "${tray_clicks[@]}"; do
    IFS='|' read -r cmdline clicks told boxes <<<"$case"
    number=$((number + 1))
    read -ra args <<<"$cmdline"
    case $clicks in 1) what="a click" ;; 2) what="a double click" ;; *) what="two clicks" ;; esac
    name="'$cmdline', $what on the icon"
    start_app "click-$number" "${args[@]}"
    clicked=
    for count in $clicks; do
        # A second single click comes after the double-click time, so that it is no double click.
        [ -n "$clicked" ] && wine_double_click_time_passes "$clicked"
        reached=$(presses_reached)
        clicked=$(date +%s%3N)
        drive click "$icon_x" "$icon_y" "$count" >/dev/null
        wine_poll 5 more_presses_than "$reached"
    done
    expect "$name: the press reaches the window" 1 "$(presses_reached | awk '{print ($1 > 0)}')"
    expect "$name: Confirm questions" "$boxes" "$(answer_confirms)"
    expect_soon "$name: screensaver starts" 3 "$boxes" screensaver_starts
    expect_soon "$name: what the tray is told" 3 "$told" tray_told "$trace"
    program_stop "$name"
done

# The hotkey while the question of a click is up starts no second question and no second exit.
name="'/z /x:s /f:c /h:k', Ctrl+Alt+K while the question is up"
start_app question-hotkey /z /x:s /f:c /h:k
drive click "$icon_x" "$icon_y" >/dev/null
drive wait-box 5000 >/dev/null
pressed=$(date +%s%3N)
drive keys ctrl+alt+k >/dev/null
# Nothing can show that the hotkey starts no second question but the time passing: a second for it.
wine_nothing_happens_until $((pressed + 1000))
expect "$name: one question, answered Yes" 1 "$(answer_confirms)"
expect "$name: the exit is performed once" 1 "$(screensaver_starts)"
program_stop "$name"

# "Exit Program" chosen while the question is up ends the program; the quit that closes the
# question's box is no Yes, so no exit is performed.
name="'/z /x:s /f:c', E&xit Program while the question is up"
start_app question-exit-program /z /x:s /f:c
drive click "$icon_x" "$icon_y" >/dev/null
drive wait-box 5000 >/dev/null
right_click
pick "E&xit Program"
if wine_wait_exit 10; then
    expect "$name: the program ends with code 0" 0 "$WINE_EXIT_CODE"
else
    fail "$name: the program ends with code 0" "still running 10 s after Exit Program"
fi
expect "$name: no exit is performed" 0 "$(screensaver_starts)"

# A timed exit fires and the document to open before it is not there: while the shell's box says
# so, a click arms nothing, so the exit comes once, when the box is closed, and no second follows.
name="'/t:3 /x:s' with a missing document run before exit, a click while the shell's box is up"
wine_reg_set "$settings_key" RunBeforeExit 1
wine_reg_set "$settings_key" ProgramsToRun 'C:\nowhere\gone.txt;'
start_app missing-document /t:3 /x:s
drive click "$icon_x" "$icon_y" >/dev/null  # arms the timed exit
shell_box=$(drive wait-box 8000)
expect "$name: a box of the shell's is up, no question" 1 \
    "$([ -n "$(field hwnd "$shell_box")" ] && [ "$(field caption "$shell_box")" != Confirm ] && echo 1 || echo 0)"
drive click "$icon_x" "$icon_y" >/dev/null
wine_nothing_happens_for 1  # the click while the box is up arms nothing
drive press-box OK >/dev/null
expect_soon "$name: the exit follows the box" 3 1 screensaver_starts
wine_nothing_happens_for 5  # past the 3 s of a timed exit the click could have armed
# A second exit would run the programs again, and the shell's box would be up once more.
expect "$name: no second exit after the timeout, no second box" "1 none" \
    "$(screensaver_starts) $([ -n "$(field hwnd "$(drive wait-box 0)")" ] && echo box || echo none)"
expect "$name: nothing armed: the icon shows the exit type" "Screensaver" "$(tray_told "$trace" | awk -F, '{ print $(NF) }' | sed 's/^[a-z]* //')"
program_stop "$name"
wine_reg_delete_key "$settings_key"

# A timed exit armed while the question of a Shift+click choice is up (the click arms the timeout)
# comes due before the answer: it waits for it, and after No it asks its own question, whose Yes
# performs the one exit. (Timeout mode: a clock time in hour 00 would mean the coming midnight.)
name="'/x:s /f:c /t:3', the armed exit comes due while the question is up"
start_app question-due /z /x:s /f:c /t:3
shift_click
drive pick-menu "S&creensaver" >/dev/null
first=$(drive wait-box 5000)
drive click "$icon_x" "$icon_y" >/dev/null  # arms the timed exit: due in 3 s
armed=$(date +%s%3N)
wine_nothing_happens_until $((armed + 5000))  # past the 3 s: the due exit asks nothing while the question is up
expect "$name: the choice's question is still the one up" "$(field hwnd "$first")" "$(field hwnd "$(drive wait-box 0)")"
drive press-box No >/dev/null
wine_poll 5 box_closed "$(field hwnd "$first")"
second=$(drive wait-box 3000)
expect "$name: after No the due exit asks its own question" "Confirm|Are you sure you want to exit ?" \
    "$(field caption "$second")|$(field text "$second")"
expect "$name: no exit so far" 0 "$(screensaver_starts)"
expect "$name: its Yes performs the one exit" 1 "$(answer_confirms)"
expect_soon "$name: the exit is performed once" 3 1 screensaver_starts
program_stop "$name"

# --- 2. the right-click menu: its marks and greying, opened and dismissed ---

# Commands: 10 Shutdown, 20 Reboot, 80 Screensaver; 100 Exit on Single Click, 140 Force Exit,
# 150 Eject Removable Media, 190 Block Shutdown, 210 Confirm Exit. Positions 0 to 14 are the exit
# types, the Options and Toggles popups and the separators between them.
# COMMAND LINE|CLICK FIRST|STATE
menu_cases=(
    "/z /x:s|no|marked 80,100; greyed none"
    "/z /e:b /f:f /f:e /f:b /f:c /f:d|no|marked 20,140,150,190,210; greyed none"
    "/z /x:s /t:600|yes|marked 80,100; greyed 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14"
)
number=0
for case in "${menu_cases[@]}"; do
    IFS='|' read -r cmdline click_first state <<<"$case"
    number=$((number + 1))
    read -ra args <<<"$cmdline"
    name="'$cmdline'$([ "$click_first" = yes ] && echo ', armed by a click,') right-click menu"
    start_app "menu-$number" "${args[@]}"
    if [ "$click_first" = yes ]; then
        drive click "$icon_x" "$icon_y" >/dev/null
        wine_poll 5 output_is "add Screensaver,modify Timed Exit" tray_told "$trace"
    fi
    drive click "$icon_x" "$icon_y" 1 right >/dev/null
    menu=$(drive wait-menu 5000)
    expect "$name: opens at the icon, in the program's process" \
        "$(field pid "$(drive wait-window Haltix95 Haltix95 0)") 1" "$(field pid "$menu") $(field visible "$menu")"
    if [ "$number" = 1 ]; then
        # The menu with its submenu of toggles, for the README.
        drive pick-menu "To&ggles" >/dev/null
        keep_screenshot tray-menu.png 360x320+440+280
    fi
    expect "$name: Esc closes it" "dismissed=1" "$(drive dismiss-menu)"
    expect "$name: its marks and greying" "$state" "$(menu_state 1)"
    expect "$name: nothing performed" 0 "$(screensaver_starts)"
    program_stop "$name"
done

# While armed, every item of the Shift+click menu is grey: its letter chooses nothing.
name="'/z /x:s /t:600', armed, Shift+click menu"
start_app shift-armed /z /x:s /t:600
drive click "$icon_x" "$icon_y" >/dev/null
wine_poll 5 output_is "add Screensaver,modify Timed Exit" tray_told "$trace"
shift_click
picked=$(date +%s%3N)
drive pick-menu "Re&boot" >/dev/null
# Nothing can show that the letter chose nothing but the time passing: a second for its command.
wine_nothing_happens_until $((picked + 1000))
expect "$name: every item grey" "marked 80; greyed 0,1,2,3,4,5,6,7,8,9" "$(menu_state 1)"
expect "$name: Re&boot chooses nothing" "add Screensaver,modify Timed Exit" "$(tray_told "$trace")"
program_stop "$name"

# --- 3. the Shift+click menu closed without a choice performs nothing later ---

name="'/z /x:s', Shift+click menu dismissed, then Block Shutdown toggled"
start_app shift-dismissed /z /x:s
shift_click
drive dismiss-menu >/dev/null
right_click
pick "To&ggles" "Block Shutd&own"
right_click
drive dismiss-menu >/dev/null
# The mark shows that the toggle's command has been carried out, and with it what followed it.
expect "$name: Block Shutdown is marked next time" "marked 80,100,190; greyed none" "$(menu_state 3)"
expect "$name: nothing performed" 0 "$(screensaver_starts)"
program_stop "$name"

# --- 4. Hide Tray Icon, answered Yes: the icon goes, the hotkey stays ---

name="'/z /x:s /h:k', Hide Tray Icon answered Yes"
start_app hide-icon /z /x:s /h:k
right_click
pick "&Options" "Hide Tray &Icon..."
box=$(drive wait-box 5000)
expect "$name: the question" "Confirm|Are you sure you want to hide the tray icon ?|question" \
    "$(field caption "$box")|$(field text "$box")|$(field icon "$box")"
drive press-box Yes >/dev/null
expect_soon "$name: the tray is told" 5 "add Screensaver,delete" tray_told "$trace"
wine_screenshot "$work/tray-hidden.png" "$tray_area"
expect "$name: the notification area is empty again" 1 "$(identify -format %k "$work/tray-hidden.png")"
drive keys ctrl+alt+k >/dev/null
expect_soon "$name: Ctrl+Alt+K still performs the exit" 5 1 screensaver_starts
program_stop "$name"

# --- 4b. the end of a timed exit puts back only an exit type: a stored 130 is not "E&xit Program" ---

name="stored ExitType 130, '/h:k /t:2', Ctrl+Alt+K, the timed exit ends"
wine_reg_set "$settings_key" ExitType 130
start_app stored-130 /h:k /t:2
drive keys ctrl+alt+k >/dev/null
# hotkey_registrations: the id, modifiers and key of each RegisterHotKey call, in order.
hotkey_registrations() { program_calls "$trace" RegisterHotKey | call_args | cut -d, -f2- | paste -sd' '; }
registered_twice="00001001,00000003,0000004b 00001001,00000003,0000004b"
# The second registration comes with the end of the timed exit, 2 s after the hotkey.
wine_poll 10 output_is "$registered_twice" hotkey_registrations
expect "$name: the program runs on" "Haltix95" "$(field title "$(drive wait-window Haltix95 Haltix95 0)")"
expect "$name: Ctrl+Alt+K registered at the start and again at the end" "$registered_twice" "$(hotkey_registrations)"
program_stop "$name"
wine_reg_delete_key "$settings_key"

# --- 5. the Set Hotkey dialog, with real input ---

# control_line CONTROLS ID: the driver's line for one control, without its focus and default fields.
control_line() { printf '%s\n' "$1" | grep "^id=$2 " | sed -E 's/ (focus|default)=[0-9]//g'; }

open_hotkey_dialog() {
    right_click
    pick "&Options" "Use &Hotkey..."
    dialog=$(field hwnd "$(drive wait-dialog "Set Hotkey" 5000)")
}

# type_letter LETTER: the letter field of the open Set Hotkey dialog cleared and LETTER typed in.
type_letter() {
    drive click-control "$dialog" 241 >/dev/null
    drive keys end >/dev/null
    drive keys backspace >/dev/null
    drive type "$1" >/dev/null
}

# letter_state: the check box's mark and the letter field as the dialog shows them.
# shellcheck disable=SC2317  # called through expect_soon
letter_state() {
    local controls
    controls=$(drive controls "$dialog")
    echo "checked=$(control_line "$controls" 242 | sed -E 's/.* checked=([0-9]).*/\1/')" \
        "$(control_line "$controls" 241 | sed -E 's/.* (text=.*) visible=.*/\1/')"
}

name="'/z /x:s /h', Set Hotkey, X changed to Q"
start_app hotkey /z /x:s /h
open_hotkey_dialog
controls=$(drive controls "$dialog")
expect "$name: the box as the settings say" "id=242 class=Button text=Use Hotkey (A-Z): enabled=1 visible=1 checked=1" \
    "$(control_line "$controls" 242)"
expect "$name: the letter as the settings say" "id=241 class=Edit text=X enabled=1 visible=1 checked=0" \
    "$(control_line "$controls" 241)"
drive click-control "$dialog" 242 >/dev/null
expect_soon "$name: box cleared, the letter greyed" 3 "checked=0 text=X enabled=0" letter_state
drive click-control "$dialog" 242 >/dev/null
drive keys tab >/dev/null  # to the letter, which the dialog manager selects whole
drive type q >/dev/null
expect_soon "$name: ticked again, q shown in upper case" 3 "checked=1 text=Q enabled=1" letter_state
keep_screenshot hotkey.png "$(drive wait-dialog "Set Hotkey" 0 | sed -n 's/^rect=//p' | awk -F, '{printf "%dx%d+%d+%d", $3-$1, $4-$2, $1, $2}')"
drive click-control "$dialog" 1 >/dev/null
expect "$name: OK closes it" "gone=#32770" "$(drive wait-gone '#32770' 3000)"
expect "$name: OK releases X, then registers Ctrl+Alt+Q" "UnregisterHotKey RegisterHotKey 00001001,00000003,00000051" \
    "$(program_calls "$trace" 'UnregisterHotKey|RegisterHotKey' | tail -n 2 | sed -E 's/.*user32\.([A-Za-z]+)\(.*/\1/' | paste -sd' ') $(program_calls "$trace" RegisterHotKey | tail -n 1 | call_args | cut -d, -f2-)"
pressed=$(date +%s%3N)
drive keys ctrl+alt+x >/dev/null
# Nothing can show that the old hotkey does nothing but the time passing: a second for it.
wine_nothing_happens_until $((pressed + 1000))
expect "$name: Ctrl+Alt+X does nothing any more" 0 "$(screensaver_starts)"
drive keys ctrl+alt+q >/dev/null
expect_soon "$name: Ctrl+Alt+Q performs the exit" 5 1 screensaver_starts

# An empty letter is refused and the dialog stays; Cancel then closes it without registering.
open_hotkey_dialog
registrations=$(program_calls "$trace" RegisterHotKey | wc -l)
drive click-control "$dialog" 241 >/dev/null
drive keys end >/dev/null
drive keys backspace >/dev/null
drive click-control "$dialog" 1 >/dev/null
box=$(drive wait-box 5000)
expect "$name: an empty letter is refused" "Please enter a letter (A-Z)|exclamation" "$(field text "$box")|$(field icon "$box")"
drive press-box OK >/dev/null
wine_poll 5 box_closed "$(field hwnd "$box")"
expect "$name: the dialog stays" "$dialog" "$(field hwnd "$(drive wait-dialog "Set Hotkey" 2000)")"
# An accented letter of the code page is none of A to Z: refused too.
drive click-control "$dialog" 241 >/dev/null
drive type "$(printf '\xe9' | iconv -f CP1252 -t UTF-8)" >/dev/null
wine_poll 3 output_is "text=$(printf '\xc9')" drive get-text "$dialog" 241
accented=$(field text "$(drive get-text "$dialog" 241)")
drive click-control "$dialog" 1 >/dev/null
box=$(drive wait-box 5000)
expect "$name: an accented letter is refused" "Please enter a letter (A-Z)|exclamation" "$(field text "$box")|$(field icon "$box")"
expect "$name: the accented letter was typed (code page 1252)" "$(printf '\xc9')" "$accented"
drive press-box OK >/dev/null
wine_poll 5 box_closed "$(field hwnd "$box")"
type_letter w
drive click-control "$dialog" 2 >/dev/null
expect "$name: Cancel closes it" "gone=#32770" "$(drive wait-gone '#32770' 3000)"
expect "$name: Cancel registers nothing" "$registrations" "$(program_calls "$trace" RegisterHotKey | wc -l)"
drive keys ctrl+alt+q >/dev/null
expect_soon "$name: Ctrl+Alt+Q still works until the next registration" 5 2 screensaver_starts
program_stop "$name"

# A refused letter leaves the letter the user had: after the error box and the close box, the next
# registration (a timed exit armed and aborted by two clicks) registers Ctrl+Alt+K again.
name="'/z /x:s /h:k /t:600', Set Hotkey, 5 refused, then the close box"
start_app hotkey-refused /z /x:s /h:k /t:600
open_hotkey_dialog
type_letter 5
drive click-control "$dialog" 1 >/dev/null
box=$(drive wait-box 5000)
expect "$name: 5 is refused" "Please enter a letter (A-Z)" "$(field text "$box")"
drive press-box OK >/dev/null
wine_poll 5 box_closed "$(field hwnd "$box")"
drive post "$dialog" $WM_CLOSE 0 0 >/dev/null  # the close box
expect "$name: the close box closes it" "gone=#32770" "$(drive wait-gone '#32770' 3000)"
clicked=$(date +%s%3N)
drive click "$icon_x" "$icon_y" >/dev/null
wine_poll 5 output_is "add Screensaver,modify Timed Exit" tray_told "$trace"
# The second click after the double-click time, so that it is a click of its own: it aborts.
wine_double_click_time_passes "$clicked"
drive click "$icon_x" "$icon_y" >/dev/null
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
registered_twice() { [ "$(program_calls "$trace" RegisterHotKey | wc -l)" -ge 2 ]; }
wine_poll 5 registered_twice
expect "$name: the next registration is Ctrl+Alt+K" "00001001,00000003,0000004b" \
    "$(program_calls "$trace" RegisterHotKey | tail -n 1 | call_args | cut -d, -f2-)"
expect "$name: registered at the start and after the abort" 2 "$(program_calls "$trace" RegisterHotKey | wc -l)"
program_stop "$name"

# A letter that another program holds is refused in a box that names the combination; the letter
# registered before is registered again and goes on working.
name="'/z /x:s /h', Set Hotkey, a letter that another program holds"
WINEDEBUG=-all wine_bounded "$WINE_CALL_SECONDS" wine "$driver" hold-hotkey j 40000 </dev/null >"$work/held.txt" 2>/dev/null &
holder=$!
wine_poll 10 grep -q held=1 "$work/held.txt"
expect "$name: the other program holds Ctrl+Alt+J" 1 "$(grep -c held=1 "$work/held.txt")"
start_app hotkey-held /z /x:s /h
open_hotkey_dialog
type_letter j
drive click-control "$dialog" 1 >/dev/null
box=$(drive wait-box 5000)
expect "$name: refused with a box that names it" \
    "Ctrl+Alt+J is in use by another program. Choose another letter.|exclamation" "$(field text "$box")|$(field icon "$box")"
drive press-box OK >/dev/null
wine_poll 5 box_closed "$(field hwnd "$box")"
expect "$name: the dialog stays" "$dialog" "$(field hwnd "$(drive wait-dialog "Set Hotkey" 2000)")"
expect "$name: Ctrl+Alt+X is registered again" "00001001,00000003,00000058" \
    "$(program_calls "$trace" RegisterHotKey | tail -n 1 | call_args | cut -d, -f2-)"
drive keys escape >/dev/null
expect "$name: Esc closes it" "gone=#32770" "$(drive wait-gone '#32770' 3000)"
drive keys ctrl+alt+x >/dev/null
expect_soon "$name: Ctrl+Alt+X still performs the exit" 5 1 screensaver_starts
program_stop "$name"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null

# OK while a timed exit is armed takes the letter but registers nothing; the abort registers it.
name="'/z /x:s /h /t:600', Set Hotkey, OK while armed"
start_app hotkey-armed /z /x:s /h /t:600
open_hotkey_dialog
drive click "$icon_x" "$icon_y" >/dev/null  # the tray still answers while the dialog is up: it arms
wine_poll 5 output_is "add Screensaver,modify Timed Exit" tray_told "$trace"
registrations=$(program_calls "$trace" RegisterHotKey | wc -l)
type_letter q
drive click-control "$dialog" 1 >/dev/null
expect "$name: OK closes it" "gone=#32770" "$(drive wait-gone '#32770' 3000)"
expect "$name: nothing registered while armed" "$registrations" "$(program_calls "$trace" RegisterHotKey | wc -l)"
clicked=$(date +%s%3N)
wine_double_click_time_passes "$clicked"  # so that this click is one of its own: it aborts
drive click "$icon_x" "$icon_y" >/dev/null
# shellcheck disable=SC2317  # called through wine_poll
registered_again() { [ "$(program_calls "$trace" RegisterHotKey | wc -l)" -gt "$registrations" ]; }
wine_poll 5 registered_again
expect "$name: the abort registers Ctrl+Alt+Q" "00001001,00000003,00000051" \
    "$(program_calls "$trace" RegisterHotKey | tail -n 1 | call_args | cut -d, -f2-)"
program_stop "$name"

# --- 6. Shift+click, then Re&boot: chosen, shown and performed (this ends Wine's session) ---

name="'/z /x:s /f:c', Shift+click then Re&boot"
start_app shift-reboot /z /x:s /f:c
shift_click
drive pick-menu "Re&boot" >/dev/null
expect "$name: the menu's marks" "marked 80; greyed none" "$(menu_state 1)"
expect_soon "$name: the icon shows Reboot" 5 "add Screensaver,modify Reboot" tray_told "$trace"
expect "$name: Confirm asked, answered Yes" 1 "$(answer_confirms)"
expect "$name: reboots" "00000002,00000000" "$(program_calls "$trace" ExitWindowsEx | call_args)"

finish
