#!/usr/bin/env bash
# Installs what is missing, builds the Windows binaries and starts Haltix95.exe in a Windows 98 Wine desktop of its own.
#
# Usage: bash scripts/run.sh [OPTIONS FOR HALTIX95 ...]
# On the user's display the program runs until it ends. Without a display it runs on Xvfb just long
# enough to save a screenshot, whose path is printed, and then everything is stopped.

set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh run
# The Windows build as test.sh and release.sh make it, so a release afterwards reuses it.
# shellcheck source=scripts/lib.sh
. scripts/lib.sh
win32_build build/win32

# shellcheck source=tests/wine/lib.sh
. tests/wine/lib.sh
exe=$root/build/win32/Haltix95.exe
driver=$root/build/win32/haltix-driver.exe

wine_prefix_create build/wine-win98
had_display=${DISPLAY:-}
wine_display_start user
wine_set_version win98
# On the user's display the session is the user's own: no time-out ends it (0 switches it off).
[ -n "$had_display" ] && WINE_SESSION_SECONDS=0
wine_desktop_start "$driver" || { echo "The Wine desktop did not come up." >&2; exit 1; }

if [ -n "$had_display" ]; then
    echo "Haltix95 runs in the Wine desktop window; end it by closing the desktop (or with Ctrl+C here)."
    WINEDEBUG=-all wine_bounded "$WINE_SESSION_SECONDS" wine "$exe" "$@" </dev/null || true
    exit 0
fi

# No display: show that it started (its icon in the notification area, or the box it refused with)
# and keep a picture.
wine_start - "$exe" "$@"
screenshot=$root/build/haltix95-screenshot.png
# The notification area (the right end of the taskbar, the bottom 20 rows) shows more than its plain
# colour once the icon is drawn.
icon_drawn() {
    wine_screenshot "$screenshot" 160x20+640+580
    [ "$(identify -format %k "$screenshot")" -gt 1 ]
}
if [ -n "$(drive wait-window Haltix95 Haltix95 15000 | sed -n 's/^hwnd=//p')" ]; then
    wine_poll 5 icon_drawn || true
else
    drive wait-box 5000 >/dev/null || true
fi
wine_screenshot "$screenshot"
echo "No display: Haltix95 ran on Xvfb; screenshot saved to $screenshot"
