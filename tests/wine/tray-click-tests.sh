#!/usr/bin/env bash
# Clicks the real Haltix95.exe's tray icon in Wine's notification area and checks what each click does.
#
# Usage: tray-click-tests.sh BUILD_WIN32_DIR   (the folder holding Haltix95.exe and haltix-driver.exe)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.
# The screensaver type is used throughout: its action posts one message to the desktop window and
# leaves the Wine session standing, so a click that performs the exit can be watched safely.

set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/wine/lib.sh
. "$here/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$here/checks.sh"

start_checks "${1:?usage: tray-click-tests.sh BUILD_WIN32_DIR}" wine-tray-clicks

# Where the one icon sits: the right end of the taskbar.
icon_x=790 icon_y=590

# COMMAND LINE|CLICKS|TRAY|SCREENSAVER STARTS
#   CLICKS: "1" a single click, "2" a double click, "1 1" two single clicks a second apart, "R" a
#   right click (the menu must open at the icon; Escape closes it);
#   TRAY: what the tray is told from the add on;
#   SCREENSAVER STARTS: how often the click action posted SC_SCREENSAVE to the desktop window.
tray_clicks=(
    "/z /x:s|1|add Screensaver|1"
    "/z /x:s|2|add Screensaver|1"
    "/z /x:s /f:d|1|add Screensaver|0"
    "/z /x:s /f:d|2|add Screensaver|1"
    "/z /x:s /t:600|1|add Screensaver,modify Timed Exit|0"
    "/z /x:s /t:600|1 1|add Screensaver,modify Timed Exit,modify Screensaver|0"
    "/z /x:s|R|add Screensaver|0"
)

number=0
for case in "${tray_clicks[@]}"; do
    IFS='|' read -r cmdline clicks told starts <<<"$case"
    number=$((number + 1))
    read -ra args <<<"$cmdline"
    trace=$work/click-$number.trace
    case $clicks in 1) what="a click" ;; 2) what="a double click" ;; R) what="a right click" ;; *) what="two clicks" ;; esac
    name="'$cmdline', $what on the icon"
    wine_start "$trace" "$exe" "${args[@]}"
    hwnd=$(field hwnd "$(drive wait-window Haltix95 Haltix95 15000)")
    sleep 0.5
    press=00000201  # WM_LBUTTONDOWN
    for count in $clicks; do
        if [ "$count" = R ]; then
            press=00000204  # WM_RBUTTONDOWN
            drive click "$icon_x" "$icon_y" 1 right >/dev/null
            menu=$(drive wait-window '#32768' '*' 5000)
            expect "$name: the program's menu opens" "$(field pid "$(drive wait-window Haltix95 Haltix95 0)") 1" \
                "$(field pid "$menu") $(field visible "$menu")"
            drive keys escape >/dev/null
            expect "$name: Escape closes the menu" "gone=#32768" "$(drive wait-gone '#32768' 3000)"
        else
            drive click "$icon_x" "$icon_y" "$count" >/dev/null
        fi
        sleep 1
    done
    # The notification area passes the press on as the icon's callback message, the mouse message in lParam.
    expect "$name: the press reaches the window" 1 \
        "$(grep -cE "Call window proc [0-9A-F]+ \(hwnd=[0-9A-F]+,msg=WM_USER\+500,wp=[0-9A-F]+,lp=$press\)" "$trace" | awk '{print ($1 > 0)}')"
    expect "$name: screensaver starts" "$starts" "$(program_calls "$trace" PostMessageA | call_args | grep -c ',00000112,0000f140,00000000$')"
    expect "$name: what the tray is told" "$told" "$(tray_told "$trace")"
    drive post "$hwnd" 0x10 0 0 >/dev/null
    if wine_wait_exit 10; then
        expect "$name: exit code after WM_CLOSE" 0 "$WINE_EXIT_CODE"
    else
        fail "$name: exit code after WM_CLOSE" "still running 10 s after WM_CLOSE"
    fi
done


finish
