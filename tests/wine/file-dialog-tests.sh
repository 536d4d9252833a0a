#!/usr/bin/env bash
# The file dialog's library behind Browse in the real Haltix95.exe under Wine: not loaded when the
# program starts, loaded by the first Browse and kept for the rest of the run, and, when the library
# cannot be loaded, an error box in place of the dialog with the Run before exit dialog left open.
#
# Usage: file-dialog-tests.sh BUILD_WIN32_DIR   (the folder holding Haltix95.exe and haltix-driver.exe)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.

set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

start_checks "${1:?usage: file-dialog-tests.sh BUILD_WIN32_DIR}" wine-file-dialog
wine_relay_include "LoadLibraryA;GetProcAddress;FreeLibrary;GetOpenFileNameA;MessageBoxA"
# Wine's own switch for a library of one program: an empty DllOverrides entry disables it, so that
# loading it fails as if it were missing.
overrides_key='HKCU\Software\Wine\AppDefaults\Haltix95.exe\DllOverrides'
wine_reg_delete_key 'HKCU\Software\Wine\AppDefaults\Haltix95.exe'

# Where the one icon sits: the right end of the taskbar.
icon_x=790 icon_y=590
switch=214 browse_1=199 browse_2=201 cancel=2

# programs_dialog: the Run before exit dialog, opened from the icon's menu, with its switch on.
programs_dialog() {
    local dialog
    drive click "$icon_x" "$icon_y" 1 right >/dev/null
    drive wait-menu 5000 >/dev/null
    drive pick-menu "&Options" >/dev/null
    drive pick-menu "Ru&n before Exit..." >/dev/null
    dialog=$(field hwnd "$(drive wait-dialog "Run before exit" 5000)")
    [ -n "$dialog" ] && drive click-control "$dialog" $switch >/dev/null
    echo "$dialog"
}

# browse_and_cancel DIALOG BUTTON: Browse, then Cancel in the file dialog; "opened" when it opened.
browse_and_cancel() {
    drive click-control "$1" "$2" >/dev/null
    local open
    open=$(field hwnd "$(drive wait-dialog Open 5000)")
    if [ -z "$open" ]; then
        echo "no file dialog"
        return
    fi
    drive keys escape >/dev/null
    drive wait-gone '#32770' 5000 Open >/dev/null
    echo opened
}

# attach_line TRACE: the line number of the library's first attach in the program's trace; empty
# when it was never loaded.
attach_line() { grep -aniE 'Call PE DLL .*"comdlg32\.dll",reason=PROCESS_ATTACH' "$1" | head -n 1 | cut -d: -f1; }

# --- 1. Loaded by the first Browse, not before, and kept ---

name="first Browse"
trace=$work/loaded.trace
program_start "$trace" "$exe" /z
dialog=$(programs_dialog)
expect "$name: the Run before exit dialog opens" yes "$([ -n "$dialog" ] && echo yes)"
expect "$name: the library is not loaded before Browse" "" "$(attach_line "$trace")"
expect "$name: Browse opens Wine's file dialog" opened "$(browse_and_cancel "$dialog" $browse_1)"
expect "$name: a second Browse opens it again" opened "$(browse_and_cancel "$dialog" $browse_2)"
expect "$name: the library was loaded once, by its name, and kept" '"comdlg32.dll"|0' \
    "$(program_calls "$trace" LoadLibraryA | call_args | sed -E 's/^[0-9a-f]{8} //' | paste -sd, -)|$(program_calls "$trace" FreeLibrary | wc -l)"
expect "$name: the program calls the dialog it found" 2 "$(program_calls "$trace" GetOpenFileNameA | wc -l)"
loaded_at=$(attach_line "$trace")
first_load=$(grep -anE 'Call [A-Za-z0-9_]+\.LoadLibraryA\(' "$trace" | head -n 1 | cut -d: -f1)
expect "$name: the library attached after the program asked for it" yes \
    "$([ -n "$loaded_at" ] && [ -n "$first_load" ] && [ "$loaded_at" -gt "$first_load" ] && echo yes)"
drive click-control "$dialog" $cancel >/dev/null
program_stop "$name"

# --- 2. A library that cannot be loaded: an error box, and the program goes on ---

name="missing library"
wine_reg_set "$overrides_key" comdlg32 ""
trace=$work/missing.trace
program_start "$trace" "$exe" /z
dialog=$(programs_dialog)
drive click-control "$dialog" $browse_1 >/dev/null
box=$(drive wait-box 5000)
expect "$name: an error box says so" "Cannot load COMDLG32.DLL for the file dialog|exclamation" \
    "$(field text "$box")|$(field icon "$box")"
drive press-box OK >/dev/null
expect "$name: no file dialog opens" gone "$([ -n "$(field hwnd "$(drive wait-dialog Open 0)")" ] && echo open || echo gone)"
expect "$name: the Run before exit dialog stays open" "$dialog" "$(field hwnd "$(drive wait-dialog "Run before exit" 0)")"
drive click-control "$dialog" $cancel >/dev/null
program_stop "$name"
wine_reg_delete_key 'HKCU\Software\Wine\AppDefaults\Haltix95.exe'

finish
