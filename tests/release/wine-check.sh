#!/usr/bin/env bash
# Installs the program from the release's floppy image into C:\Program Files\Haltix 95 of a Windows 98
# Wine prefix, as a user would, and checks it there: its tray icon appears, and restart Windows and
# exit to MS-DOS under "/n" name the library to the launcher by a path without a blank.
#
# Usage: wine-check.sh BUILD_WIN32_DIR FLOPPY_IMAGE   (the build also gives the Wine driver)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.
# Uses a prefix of its own (BUILD_WIN32_DIR/wine-release-prefix); traces go to BUILD_WIN32_DIR/wine-release-check.

set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/wine/lib.sh
. "$root/tests/wine/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$root/tests/wine/checks.sh"

floppy=$(realpath "${2:?usage: wine-check.sh BUILD_WIN32_DIR FLOPPY_IMAGE}")
[ -f "$floppy" ] || { fail "floppy image" "$floppy is missing"; finish; }
open_checks "${1:?usage: wine-check.sh BUILD_WIN32_DIR FLOPPY_IMAGE}" wine-release-check wine-release-prefix
cd "$work" || exit 1
wine_relay_include "Shell_NotifyIconA;WinExec"
export WINE_TRACE=+timestamp,+pid,+relay

# The two program files, copied out of the floppy image by their long names.
folder_win='C:\Program Files\Haltix 95'
folder=$(wine_path -u "$folder_win")
rm -rf "$folder"
mkdir -p "$folder"
MTOOLS_SKIP_CHECK=1 mcopy -i "$floppy" ::Haltix95.exe ::HaltixDLL.dll "$folder/"
copied=()
for name in Haltix95.exe HaltixDLL.dll; do
    cmp -s "$folder/$name" "$build/$name" && copied+=("$name")
done
expect "copied from the floppy image into $folder_win, the build's bytes" "Haltix95.exe HaltixDLL.dll" "${copied[*]}"
exe="$folder_win\\Haltix95.exe"

# --- the tray icon ---

tray_area=160x20+640+580
exit_session_fresh || { fail "Wine desktop started" "no taskbar within 20 s"; finish; }
wine_poll 5 tray_plain
trace=$work/tray.trace
wine_start "$trace" "$exe"
window=$(field hwnd "$(drive wait-window Haltix95 Haltix95 15000)")
if [ -z "$window" ]; then
    fail "the installed program runs: window of class Haltix95" "none appeared"
else
    pass "the installed program runs: window of class Haltix95"
    expect "the installed program adds its tray icon" 00000000 "$(program_calls "$trace" Shell_NotifyIconA | call_args | head -n 1 | cut -d, -f1)"
    if wine_poll 5 tray_shows_icon; then
        pass "its icon is drawn in the notification area (${differing%% *} pixels)"
    else
        fail "its icon is drawn in the notification area" "$differing pixels differ from the empty tray"
    fi
fi
program_stop "the installed program" "$window"

# --- the launcher's command line from C:\Program Files\Haltix 95 ---

# The library's path as the launcher gets it: what lies between "Rundll.exe " and the comma.
short_library=$(wine_path -s "$folder_win\\HaltixDLL.dll")
for case in "/e:r|CallExitWindows" "/e:d|CallExitWindowsExec"; do
    option=${case%%|*}
    entry=${case#*|}
    name="'/n $option' from $folder_win"
    exit_session_fresh || { fail "$name: Wine session" "no taskbar within 20 s"; continue; }
    trace=$work/launcher${option//[:\/]/-}.trace
    wine_start "$trace" "$exe" /n "$option"
    wine_wait_exit 20 || fail "$name: ends" "still running 20 s after the start"
    command=$(program_calls "$trace" WinExec | call_args | sed -E 's/^[0-9a-f]{8} "(.*)",[0-9a-f]{8}$/\1/; s/\\\\/\\/g' | head -n 1)
    library=$(sed -E 's/^[^ ]*[Rr]undll\.exe ([^,]*),.*$/\1/' <<<"$command")
    expect "$name: the launcher's command line" "C:\\windows\\Rundll.exe $short_library,$entry" "$command"
    case $library in
    '' | *' '*) fail "$name: library path without a blank" "'$library'" ;;
    *) pass "$name: library path without a blank ($library)" ;;
    esac
    expect "$name: that path is the installed HaltixDLL.dll" "$folder/HaltixDLL.dll" \
        "$(wine_path -u "$library")"
done

finish
