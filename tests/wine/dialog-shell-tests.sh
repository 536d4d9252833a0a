#!/usr/bin/env bash
# The Registry and Shortcut dialogs and the About box of the real Haltix95.exe under Wine, each opened
# by its menu command and used as a person would, with what they leave behind read by other tools:
# `wine reg` for the registry, Debian's lnkinfo for the shortcut file, a stand-in mail program and
# browser for the links.
#
# Usage: dialog-shell-tests.sh BUILD_WIN32_DIR   (the folder holding Haltix95.exe, haltix-driver.exe
# and open-recorder.exe). Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on
# any failure. Screenshots of the three dialogs go to docs/ when none is there yet, or when
# HALTIX_DOCS_SCREENSHOTS=1 asks for new ones.

set -u
here=$(cd "$(dirname "$0")" && pwd)
docs=$(cd "$here/../.." && pwd)/docs
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

start_checks "${1:?usage: dialog-shell-tests.sh BUILD_WIN32_DIR}" wine-shell-dialogs
wine_relay_include "MessageBeep;MessageBoxA;ShellExecuteA"
command -v lnkinfo >/dev/null 2>&1 || fail "lnkinfo is installed" "no lnkinfo (liblnk-utils)"

run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
policies_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer'
user_folder=$WINEPREFIX/drive_c/users/$(whoami)

# The program runs from a folder with blanks in its path, as under "Program Files" on Windows.
installed_dos='C:\Program Files\Haltix 95\Haltix95.exe'
installed=$WINEPREFIX/drive_c/Program\ Files/Haltix\ 95/Haltix95.exe
mkdir -p "$(dirname "$installed")"
cp "$exe" "$installed"

# The prefix's Desktop is a folder of its own and Wine's menu builder is off (wine_prefix_create):
# the links saved here stay in the prefix.
expect "the prefix's Desktop is a folder of the prefix" "folder" \
    "$( [ -d "$user_folder/Desktop" ] && [ ! -L "$user_folder/Desktop" ] && echo folder)"

# --- helpers ---

# The icon's place in the notification area, where open_dialog (checks.sh) right-clicks.
icon_x=790 icon_y=590

# The check state of one control, as "controls" lists it.
checked_of() { drive controls "$dialog" | sed -n "s/^id=$1 .*checked=\([0-9]\).*/\1/p"; }

# The states of several controls, "ID=STATE" joined by ','.
states_of() {
    local listing id states=""
    listing=$(drive controls "$dialog")
    for id in "$@"; do
        states+="${states:+,}$id=$(printf '%s\n' "$listing" | sed -n "s/^id=$id .*checked=\([0-9]\).*/\1/p")"
    done
    echo "$states"
}

# dialog_shown TITLE: 1 when a dialog of that title is on screen now, else 0.
dialog_shown() { [ -n "$(field hwnd "$(drive wait-dialog "$1" 0)")" ] && echo 1 || echo 0; }
# stays_open TITLE: 1 when the dialog is still there after a second in which it could have gone.
# shellcheck disable=SC2317  # called through wine_poll
dialog_gone() { [ "$(dialog_shown "$1")" = 0 ]; }
stays_open() { wine_poll 1 dialog_gone "$1"; dialog_shown "$1"; }

# The program's last beep and box, as "Function(arguments)" with the text pointers left out.
last_report() {
    program_calls "$1" 'MessageBeep|MessageBoxA' | tail -n 2 |
        sed -E 's/^.*\.(MessageBeep|MessageBoxA)\((.*)\) ret=.*$/\1(\2)/; s/[0-9a-f]{8} "/"/g' | paste -sd, -
}
done_report() { echo "MessageBeep(00000030),MessageBoxA(00000000,\"$1\",\"Ok\",00010040)"; }
failed_report() { echo "MessageBeep(00000040),MessageBoxA(00000000,\"$1\",00000000,00010030)"; }

# check_box NAME TRACE TEXT success|failed: the box that OK brought, what it shows and how it was asked
# for; then its OK is pressed.
check_box() {
    local name=$1 trace=$2 text=$3 kind=$4 box
    box=$(drive wait-box 10000)
    if [ -z "$(field hwnd "$box")" ]; then
        fail "$name: a box" "no message box appeared"
        return
    fi
    if [ "$kind" = success ]; then
        expect "$name: the box" "$text|Ok|asterisk" "$(field text "$box")|$(field caption "$box")|$(field icon "$box")"
        expect "$name: exclamation beep, then the information box" "$(done_report "$text")" "$(last_report "$trace")"
    else
        # No caption of its own: Wine, like Windows 98, shows its default caption "Error".
        expect "$name: the box" "$text|Error|exclamation" "$(field text "$box")|$(field caption "$box")|$(field icon "$box")"
        expect "$name: asterisk beep, then the error box" "$(failed_report "$text")" "$(last_report "$trace")"
    fi
    drive press-box OK >/dev/null
    drive wait-gone '#32770' 3000 "$(field caption "$box")" >/dev/null
}

save_screenshot() { # NAME: the open dialog, to $work and (when asked or missing) to docs/
    local rect left top right bottom
    rect=$(field rect "$(drive wait-dialog "$2" 1000)")
    IFS=, read -r left top right bottom <<<"$rect"
    rm -f "$work/$1.png"
    if wine_poll 5 painted "$work/$1.png" "$((right - left))x$((bottom - top))+$left+$top" &&
        { [ ! -f "$docs/$1.png" ] || [ "${HALTIX_DOCS_SCREENSHOTS:-0}" = 1 ]; }; then
        mkdir -p "$docs" && cp "$work/$1.png" "$docs/$1.png"
    fi
}

# --- the Registry dialog ---

trace=$work/registry.trace
wine_reg_delete_key "$settings_key"
wine_reg_delete_key "$policies_key"
wine_quiet reg delete "$run_key" /v "Haltix 95/98" /f </dev/null >/dev/null 2>&1
program_start "$trace" "$installed_dos" /z /h:q

name="Registry, OK at once"
open_dialog Registry "C&hange Settings..."
expect "$name: the dialog opens with 'No change' and nothing ticked" "263=0,264=0,269=1,265=0,271=0,272=0" \
    "$(states_of 263 264 269 265 271 272)"
save_screenshot registry Registry
click 1
expect_soon "$name: closes the dialog" 5 0 dialog_shown Registry
expect "$name: no box" "" "$(last_report "$trace")"
expect "$name: no settings key" 0 "$(wine_quiet reg query "$settings_key" </dev/null >/dev/null 2>&1 && echo 1 || echo 0)"

name="Registry, Save"
open_dialog Registry "C&hange Settings..."
click 263
expect "$name: Save selected" "263=1,269=0" "$(states_of 263 269)"
click 1
check_box "$name" "$trace" "Registry settings changed" success
expect_soon "$name: the dialog closes" 5 0 dialog_shown Registry
expect "$name: stored values" "1|10|30|230000|10|1|Q" \
    "$(reg_data "$settings_key" ClickFlag)|$(reg_data "$settings_key" ExitType)|$(reg_data "$settings_key" TimerValue)|$(reg_data "$settings_key" AtValue)|$(reg_data "$settings_key" WarnValue)|$(reg_data "$settings_key" HotkeyFlag)|$(reg_data "$settings_key" HotKey)"
expect "$name: sixteen values (no WarningText: it was not changed)" 16 \
    "$(wine_quiet reg query "$settings_key" </dev/null 2>/dev/null | grep -c '    REG_SZ    \|    REG_SZ$')"

name="Registry, Delete twice with autorun ticked"
open_dialog Registry "C&hange Settings..."
click 264
click 1
check_box "$name, first OK" "$trace" "Registry settings changed" success
expect "$name: the settings key is gone" 0 "$(wine_quiet reg query "$settings_key" </dev/null >/dev/null 2>&1 && echo 1 || echo 0)"
open_dialog Registry "C&hange Settings..."
click 264
click 265
click 1
check_box "$name, with no key" "$trace" "Could not change registry settings" failed
expect "$name: the dialog stays open" 1 "$(stays_open Registry)"
expect "$name: the autorun change of the same OK stays" 1 "$(reg_has "$run_key" "Haltix 95/98")"
autorun=$(reg_data "$run_key" "Haltix 95/98")
expect "$name: the autorun command has no blank to split at" "" "$(printf '%s' "$autorun" | tr -dc ' ')"
expect "$name: the autorun command names the program" "$(realpath "$installed")" \
    "$(realpath "$(wine_path -u "$autorun")" 2>/dev/null)"
click 2
expect_soon "$name: Cancel closes it" 5 0 dialog_shown Registry

name="Registry, a stale autorun entry"
wine_reg_set "$run_key" "Haltix 95/98" 'C:\Old Place\Haltix95.exe'
open_dialog Registry "C&hange Settings..."
expect "$name: the box shows the entry" 1 "$(checked_of 265)"
click 1
check_box "$name, OK with nothing changed" "$trace" "Registry settings changed" success
expect "$name: the entry is written anew" "$autorun" "$(reg_data "$run_key" "Haltix 95/98")"
open_dialog Registry "C&hange Settings..."
click 1
expect_soon "$name: the entry as written now: OK closes silently" 5 0 dialog_shown Registry
expect "$name: and shows no box" "" "$(field hwnd "$(drive wait-box 1000)")"

name="Registry, autorun off"
open_dialog Registry "C&hange Settings..."
expect "$name: the box shows the entry" 1 "$(checked_of 265)"
click 265
click 1
check_box "$name" "$trace" "Registry settings changed" success
expect "$name: the entry is gone" 0 "$(reg_has "$run_key" "Haltix 95/98")"

name="Registry, hide log-off without the policies key"
open_dialog Registry "C&hange Settings..."
click 271
click 1
check_box "$name" "$trace" "Could not change registry settings" failed
expect "$name: the dialog stays open" 1 "$(stays_open Registry)"
expect "$name: the key is not created" 0 "$(wine_quiet reg query "$policies_key" </dev/null >/dev/null 2>&1 && echo 1 || echo 0)"
drive keys escape >/dev/null
expect_soon "$name: Esc closes it" 5 0 dialog_shown Registry

name="Registry, hide log-off and shut-down with the policies key"
wine_quiet reg add "$policies_key" /f </dev/null >/dev/null 2>&1
open_dialog Registry "C&hange Settings..."
click 271
click 272
click 1
check_box "$name" "$trace" "Registry settings changed" success
expect "$name: NoLogOff stored as type 5 with the bytes 01 00 00 00" '"NoLogOff"=hex(5):01,00,00,00' \
    "$(reg_export_line "$policies_key" NoLogOff)"
expect "$name: NoClose stored as type 5 with the bytes 01 00 00 00" '"NoClose"=hex(5):01,00,00,00' \
    "$(reg_export_line "$policies_key" NoClose)"
open_dialog Registry "C&hange Settings..."
expect "$name: both read back as set" "271=1,272=1" "$(states_of 271 272)"
click 271
click 1
check_box "$name, log-off shown again" "$trace" "Registry settings changed" success
expect "$name: NoLogOff stored as 00 00 00 00" '"NoLogOff"=hex(5):00,00,00,00' "$(reg_export_line "$policies_key" NoLogOff)"
wine_reg_set_dword "$policies_key" NoLogOff 1
open_dialog Registry "C&hange Settings..."
expect "$name: a REG_DWORD 1 written by another tool reads as set" "271=1,272=1" "$(states_of 271 272)"
click 2
program_stop "Registry"
wine_reg_delete_key "$policies_key"

# --- the Shortcut dialog ---

# lnk_field FILE LABEL: a line of lnkinfo's "Link information", e.g. "Local path".
lnk_field() { lnkinfo "$1" 2>/dev/null | sed -n "s/^\t$2[[:space:]]*: //p" | head -n 1; }
# The hot key's two bytes at offset 0x40 of the link file, as "low high" in hex (lnkinfo 20181227
# prints the hot key as 0 whatever the file holds).
lnk_hotkey() { od -An -tx1 -j64 -N2 "$1" | sed 's/^ //'; }

# check_link NAME FILE HOTKEY: the link's target, arguments, icon and hot key.
check_link() {
    local name=$1 file=$2 hotkey=$3
    if [ ! -f "$file" ]; then
        fail "$name: the link file" "no $file"
        return
    fi
    expect "$name: lnkinfo reads target, arguments and icon" \
        "$installed_dos|/n|$installed_dos|0" \
        "$(lnk_field "$file" 'Local path')|$(lnk_field "$file" 'Command line arguments')|$(lnk_field "$file" 'Icon location')|$(lnk_field "$file" 'Icon index')"
    expect "$name: hot key bytes" "$hotkey" "$(lnk_hotkey "$file")"
}

trace=$work/shortcut.trace
desktop_link=$user_folder/Desktop/Haltix.lnk
rm -f "$desktop_link"
find "$WINEPREFIX/drive_c" -iname Haltix.lnk -delete
program_start "$trace" "$installed_dos" /z

name="Shortcut on the desktop, no hotkey"
open_dialog Shortcut "&Options" "Create &Shortcut..."
expect "$name: the dialog opens on the desktop choice" "267=1,268=0" "$(states_of 267 268)"
save_screenshot shortcut Shortcut
click 1
check_box "$name" "$trace" "Shortcut created" success
expect_soon "$name: the dialog closes" 5 0 dialog_shown Shortcut
check_link "$name" "$desktop_link" "00 00"

name="Shortcut, the desktop is not a folder"
rm -rf "$user_folder/Desktop" && touch "$user_folder/Desktop"
open_dialog Shortcut "&Options" "Create &Shortcut..."
click 1
check_box "$name" "$trace" "Could not create shortcut" failed
expect "$name: the dialog stays open" 1 "$(stays_open Shortcut)"
click 2
rm "$user_folder/Desktop" && mkdir "$user_folder/Desktop"
program_stop "Shortcut"

trace=$work/shortcut-hotkey.trace
program_start "$trace" "$installed_dos" /z /h:q
name="Shortcut in the Start menu, hotkey Ctrl+Alt+Q"
open_dialog Shortcut "&Options" "Create &Shortcut..."
click 268
expect "$name: Start menu selected" "267=0,268=1" "$(states_of 267 268)"
click 1
check_box "$name" "$trace" "Shortcut created" success
start_link=$(find "$WINEPREFIX/drive_c" -iname Haltix.lnk -path '*Start Menu*' | head -n 1)
expect "$name: in the Start menu folder itself" "Start Menu" "$( [ -n "$start_link" ] && basename "$(dirname "$start_link")")"
check_link "$name" "$start_link" "51 06"
open_dialog Shortcut "&Options" "Create &Shortcut..."
expect "$name: the dialog reopens on the desktop choice" "267=1,268=0" "$(states_of 267 268)"
click 1
check_box "$name, then on the desktop" "$trace" "Shortcut created" success
check_link "$name, then on the desktop" "$desktop_link" "51 06"
program_stop "Shortcut with hotkey"

# --- the About box ---

recorder_dos=$(wine_path -w "$build/open-recorder.exe")
opened=$work/opened.txt
opened_dos=$(wine_path -w "$opened")
rm -f "$opened"
for protocol in mailto http; do
    wine_quiet reg add "HKCR\\$protocol" /v "URL Protocol" /t REG_SZ /d "" /f </dev/null >/dev/null 2>&1
    wine_quiet reg delete "HKCR\\$protocol\\shell\\open\\ddeexec" /f </dev/null >/dev/null 2>&1
    wine_quiet reg add "HKCR\\$protocol\\shell\\open\\command" /ve /t REG_SZ \
        /d "\"$recorder_dos\" \"$opened_dos\" \"%1\"" /f </dev/null >/dev/null 2>&1
done

# opened_has WORD: the recorder has noted a line with WORD.
# shellcheck disable=SC2317  # called through wine_poll
opened_has() { grep -q "$1" "$opened" 2>/dev/null; }

trace=$work/about.trace
program_start "$trace" "$installed_dos" /z
name="About box"
open_dialog About "&About..."
save_screenshot about About
about_window=$dialog
# The logo again after the Registry dialog has covered most of it and gone.
rect=$(field rect "$(drive wait-dialog About 1000)")
IFS=, read -r left top right bottom <<<"$rect"
logo_area=80x140+$((left + 15))+$((top + 37))
wine_screenshot "$work/logo-before.png" "$logo_area"
# The Registry dialog over it, by the command the menu sends (the menu's owner is disabled now).
drive post "$main_window" $WM_COMMAND 230 0 >/dev/null
dialog=$(field hwnd "$(drive wait-dialog Registry 5000)")
wine_screenshot "$work/logo-covered.png" "$logo_area"
click 2
dialog=$about_window
# logo_redrawn: the logo's area shows what it showed before the Registry dialog covered it.
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
logo_redrawn() {
    wine_screenshot "$work/logo-after.png" "$logo_area" &&
        [ "$(compare -metric AE "$work/logo-before.png" "$work/logo-after.png" null: 2>&1)" = 0 ]
}
wine_poll 5 logo_redrawn
expect "$name: the Registry dialog covered the logo" 1 \
    "$(compare -metric AE "$work/logo-before.png" "$work/logo-covered.png" null: 2>&1 | awk '{print ($1 > 1000)}')"
expect "$name: the logo is drawn again once uncovered" 0 \
    "$(compare -metric AE "$work/logo-before.png" "$work/logo-after.png" null: 2>&1)"
drive keys escape >/dev/null
expect "$name: Esc leaves it open" 1 "$(stays_open About)"
click 258
wine_poll 5 opened_has mailto
click 259
wine_poll 5 opened_has http
expect "$name: the links reach the mail program and the browser" "mailto:haltix@example.com,http://www.example.com/" \
    "$(paste -sd, "$opened" 2>/dev/null | tr -d '\r')"
expect "$name: stays open after the links" 1 "$(stays_open About)"
click 1
expect_soon "$name: OK closes it" 5 0 dialog_shown About
open_dialog About "&About..."
drive keys enter >/dev/null
expect_soon "$name: Enter closes it" 5 0 dialog_shown About
open_dialog About "&About..."
# The caption's close box: the right end of the caption bar, a real click of the driver's.
IFS=, read -r left top right bottom <<<"$(field rect "$(drive wait-dialog About 1000)")"
drive click "$((right - 12))" "$((top + 12))" >/dev/null
expect_soon "$name: the close box closes it" 5 0 dialog_shown About
expect "$name: no box" "" "$(last_report "$trace")"
program_stop "About box"

finish
