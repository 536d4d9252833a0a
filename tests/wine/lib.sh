# Shell functions that give a test (or the run script) a 32-bit Windows 98 Wine session of its own: prefix, display, desktop, traces.
# shellcheck shell=bash disable=SC2034  # the WINE_* results are read by the scripts that source this file
#
# Source this file, then call in order: wine_prefix_create DIR, wine_display_start, wine_desktop_start.
# wine_session_stop (installed as an EXIT trap by wine_display_start) ends everything started here.
# Nothing here reads standard input or needs a display of the user's. Every call of wine, wineboot or
# wineserver has a time-out, and every wait polls with one, so that nothing can hang a run.

# The desktop is 800x600; the taskbar with its notification area is the bottom 20 rows of it.
WINE_DESKTOP_NAME=haltix
WINE_DESKTOP_SIZE=800x600

# Time-outs in seconds: a command that answers at once (a registry change, the driver, winepath), a
# program that a check starts in the background, and the desktop that lasts the whole session (0
# disables a time-out, as for timeout(1): a user's own session has no limit).
WINE_CALL_SECONDS=${WINE_CALL_SECONDS:-60}
WINE_PROGRAM_SECONDS=${WINE_PROGRAM_SECONDS:-300}
WINE_SESSION_SECONDS=${WINE_SESSION_SECONDS:-3600}

# The Debian package fonts-wine installs Wine's own fonts here, where Debian's Wine does not look.
WINE_FONTS_DIR=/usr/share/wine/fonts

# The Wine debug channels of a traced program (wine_start): the relay trace, and more when asked for.
WINE_TRACE=${WINE_TRACE:-+relay}

WINE_DRIVER=
WINE_XVFB_PID=
WINE_HOLD_PID=
WINE_LAST_PID=
WINE_EXIT_CODE=

# Messages of this library go to stderr so that they never mix with what a test parses.
wine_note() { echo "[wine] $*" >&2; }

# wine_poll SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds; 1 when it still
# fails after SECONDS (fractions allowed, e.g. 0.5). COMMAND runs anew each time: give a function or
# a command with its arguments, not a "$(...)" that the shell expands once before the call.
wine_poll() {
    local deadline
    deadline=$(($(date +%s%3N) + $(awk -v seconds="$1" 'BEGIN { printf "%d", seconds * 1000 }')))
    shift
    until "$@"; do
        [ "$(date +%s%3N)" -ge "$deadline" ] && return 1
        sleep 0.1
    done
}

# wine_sleep_until MS: lets time pass until MS (milliseconds since 1970, as date +%s%3N gives them).
# The scripts call the waits below, whose names say what the time passing shows.
wine_sleep_until() {
    local left=$(($1 - $(date +%s%3N)))
    [ "$left" -gt 0 ] && sleep "$(awk -v ms="$left" 'BEGIN { printf "%.3f", ms / 1000 }')"
    return 0
}

# wine_nothing_happens_for SECONDS: lets SECONDS pass, for a check that something does not happen in
# them (an exit, a box, a second look); a wait for something that should happen polls instead.
wine_nothing_happens_for() { sleep "$1"; }

# wine_nothing_happens_until MS: lets time pass until MS (milliseconds since 1970, as date +%s%3N
# gives them), for a check that something does not happen by that moment (an exit past its time).
wine_nothing_happens_until() { wine_sleep_until "$1"; }

# wine_double_click_time_passes MS: lets the double-click time (500 ms unless the user changed it)
# pass, with room to spare, after a click at MS, so that the next click is one of its own and not the
# second of a double click. Nothing shows that time passing, so this is the one wait of another kind.
wine_double_click_time_passes() { wine_sleep_until $(($1 + 1000)); }

# wine_has_output COMMAND...: succeeds when COMMAND prints something (for wine_poll).
wine_has_output() { [ -n "$("$@")" ]; }

# wine_bounded SECONDS COMMAND ARGS...: a Wine command (wine, wineboot, wineserver, winepath) ended when
# it runs longer than SECONDS (killed 5 s after that when it ignores the request). Status 124 then.
wine_bounded() { timeout --kill-after=5 "$@"; }

# Runs a Wine command of our own with Wine's messages silenced (they go to the trace only when asked).
wine_quiet() { WINEDEBUG=-all wine_bounded "$WINE_CALL_SECONDS" wine "$@"; }

# wine_driver_use EXE: the driver (haltix-driver.exe) that drive calls from now on; wine_desktop_start
# names it too.
wine_driver_use() { WINE_DRIVER=$1; }

# The driver's answer, its "key=value" lines without Windows line ends.
drive() {
    if [ -z "$WINE_DRIVER" ]; then
        wine_note "drive $1: no driver named (wine_driver_use)"
        return 2
    fi
    wine_quiet "$WINE_DRIVER" "$@" </dev/null 2>/dev/null | tr -d '\r'
}

# wine_path -w|-s|-u PATH: winepath's conversion of one path.
wine_path() { WINEDEBUG=-all wine_bounded "$WINE_CALL_SECONDS" winepath "$@" </dev/null 2>/dev/null | tr -d '\r'; }

# Ends every process of the current prefix and waits until its server is gone.
wine_server_stop() {
    wine_bounded 10 wineserver -k 2>/dev/null
    wine_bounded 30 wineserver -w 2>/dev/null
    return 0
}

# Creates (once) a 32-bit prefix in DIR and makes it the current one. The Mono and Gecko installers are
# switched off, so wineboot neither downloads nor asks anything. Wine's own fonts go into the prefix's
# Fonts folder, where Wine finds them: without them dialogs get a stand-in font that is wider than
# "MS Sans Serif" (their texts are cut) and title bars show letters in place of their buttons' symbols.
wine_prefix_create() {
    export WINEPREFIX WINEARCH=win32
    WINEPREFIX=$(realpath -m "$1")
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$(dirname "$WINEPREFIX")"
        wine_note "creating the Wine prefix $WINEPREFIX"
        WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d" WINEDEBUG=-all wine_bounded 180 wineboot -i </dev/null >/dev/null 2>&1 || return 1
        wine_bounded 60 wineserver -w
    fi
    [ -f "$WINEPREFIX/system.reg" ] || return 1
    wine_fonts_install
    wine_home_untouched
}

# A new prefix links the user's Desktop, Documents and the like to the Unix home, and Wine's menu
# builder copies every shortcut saved in the prefix into the home's menus and desktop. Here the
# links become folders of the prefix and the menu builder is switched off for every program started
# from now on (by the environment: no Wine call before the display is up), so that what programs
# save (Haltix.lnk, say) stays in the prefix.
wine_home_untouched() {
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$link" ]; then rm -f "$link" && mkdir -p "$link"; fi
    done
    # The list's entries are separated by ';' (a ',' joins names that share one setting).
    case ";${WINEDLLOVERRIDES:-};" in
        *\;winemenubuilder.exe=d\;*) ;;
        *) export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d" ;;
    esac
}

# Copies Wine's own fonts into the current prefix's Fonts folder (once; later copies change nothing).
wine_fonts_install() {
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    if ! compgen -G "$WINE_FONTS_DIR/*" >/dev/null; then
        wine_note "no fonts in $WINE_FONTS_DIR: install the package fonts-wine (scripts/setup.sh)"
        return 1
    fi
    mkdir -p "$fonts"
    cp -u "$WINE_FONTS_DIR"/* "$fonts/"
}

# Sets a value in the prefix's registry: wine_reg_set KEY NAME DATA (REG_SZ), wine_reg_set_dword KEY NAME NUMBER.
wine_reg_set() { wine_quiet reg add "$1" /v "$2" /t REG_SZ /d "$3" /f </dev/null >/dev/null 2>&1; }
wine_reg_set_dword() { wine_quiet reg add "$1" /v "$2" /t REG_DWORD /d "$3" /f </dev/null >/dev/null 2>&1; }

# Removes a key with everything in it; a key that is not there is no error.
wine_reg_delete_key() { wine_quiet reg delete "$1" /f </dev/null >/dev/null 2>&1 || true; }

# The Windows version every program started after this call sees: win98, win95, winxp, win7 ...
# In Windows 98 mode GetVersionExA gives platform id 1; in every NT mode it gives 2.
wine_set_version() { wine_reg_set 'HKCU\Software\Wine' Version "$1"; }

# The screen's dots per inch for programs started after this call and a new session
# (wine_server_stop, then wine_desktop_start): 96 for Small Fonts, 120 for Large Fonts.
wine_set_dpi() {
    wine_reg_set_dword 'HKCU\Control Panel\Desktop' LogPixels "$1"
    wine_reg_set_dword 'HKCC\Software\Fonts' LogPixels "$1"
}

# Restricts the relay trace to the functions a test cares about, separated by ';'.
wine_relay_include() { wine_reg_set 'HKCU\Software\Wine\Debug' RelayInclude "$1"; }

# wine_display_start user|own. "user": the caller's display when there is one. Otherwise, and always
# with "own" (tests that read the screen need the desktop at the screen's corner), starts Xvfb on a free display number that
# Xvfb picks itself (-displayfd), so that parallel runs never collide. Installs wine_session_stop as
# the EXIT trap; an interrupt or kill ends the script through it too.
wine_display_start() {
    trap wine_session_stop EXIT
    trap 'exit 130' INT TERM
    if [ -n "${DISPLAY:-}" ] && [ "$1" != own ]; then return 0; fi
    local number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${WINE_DESKTOP_SIZE}x24" -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    WINE_XVFB_PID=$!
    if ! wine_poll 10 test -s "$number_file"; then
        wine_note "Xvfb did not start"
        rm -f "$number_file"
        return 1
    fi
    DISPLAY=":$(tr -d '\n' <"$number_file")"
    export DISPLAY
    rm -f "$number_file"
    wine_note "started Xvfb on $DISPLAY"
}

# Starts Wine's virtual desktop (taskbar and notification area included) and makes it the desktop of
# every program started later. A small program of ours holds the desktop open between tests: Wine
# closes the desktop when its last program ends. DRIVER is the driver's .exe; it also waits for the taskbar.
wine_desktop_start() {
    local driver=$1 hold_ms=$((WINE_SESSION_SECONDS * 1000))
    wine_driver_use "$driver"
    [ "$hold_ms" -eq 0 ] && hold_ms=4294967295  # INFINITE
    wine_reg_set 'HKCU\Software\Wine\Explorer' Desktop "$WINE_DESKTOP_NAME"
    wine_reg_set 'HKCU\Software\Wine\Explorer\Desktops' "$WINE_DESKTOP_NAME" "$WINE_DESKTOP_SIZE"
    WINEDEBUG=-all wine_bounded "$WINE_SESSION_SECONDS" wine explorer "/desktop=$WINE_DESKTOP_NAME,$WINE_DESKTOP_SIZE" \
        </dev/null >/dev/null 2>&1 &
    WINEDEBUG=-all wine_bounded "$WINE_SESSION_SECONDS" wine "$driver" hold "$hold_ms" </dev/null >/dev/null 2>&1 &
    WINE_HOLD_PID=$!
    wine_quiet "$driver" wait-window Shell_TrayWnd '*' 20000 </dev/null >/dev/null
}

# Starts a program in the desktop, in the background: wine_start TRACE EXE ARGS...
# The program's trace (the channels of WINE_TRACE; the relay trace restricted by wine_relay_include)
# goes to TRACE; "-" runs it untraced. It is ended after WINE_PROGRAM_SECONDS. The process id is left
# in WINE_LAST_PID for wine_wait_exit.
wine_start() {
    local trace=$1
    shift
    if [ "$trace" = - ]; then
        WINEDEBUG=-all wine_bounded "$WINE_PROGRAM_SECONDS" wine "$@" </dev/null >/dev/null 2>&1 &
    else
        WINEDEBUG=$WINE_TRACE wine_bounded "$WINE_PROGRAM_SECONDS" wine "$@" </dev/null >/dev/null 2>"$trace" &
    fi
    WINE_LAST_PID=$!
}

# Waits up to SECONDS for the program started last to end and leaves its exit code in WINE_EXIT_CODE.
# Returns 1 (and ends the program, by its id) when it is still running then.
wine_wait_exit() {
    if ! wine_poll "$1" wine_last_ended; then
        kill "$WINE_LAST_PID" 2>/dev/null
        wait "$WINE_LAST_PID" 2>/dev/null
        WINE_EXIT_CODE=timeout
        return 1
    fi
    wait "$WINE_LAST_PID"
    WINE_EXIT_CODE=$?
}
wine_last_ended() { ! kill -0 "$WINE_LAST_PID" 2>/dev/null; }

# Saves what the screen shows: wine_screenshot FILE [GEOMETRY], GEOMETRY as for ImageMagick's -crop.
wine_screenshot() {
    local file=$1 geometry=${2:-}
    if [ -n "$geometry" ]; then
        import -window root -crop "$geometry" +repage "$file"
    else
        import -window root "$file"
    fi
}

# Ends the Wine session of this prefix, then the Xvfb started here.
wine_session_stop() {
    if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
        [ -n "$WINE_HOLD_PID" ] && kill "$WINE_HOLD_PID" 2>/dev/null
        wine_server_stop
    fi
    if [ -n "$WINE_XVFB_PID" ]; then
        kill "$WINE_XVFB_PID" 2>/dev/null
        wait "$WINE_XVFB_PID" 2>/dev/null
        WINE_XVFB_PID=
    fi
    WINE_HOLD_PID=
}
