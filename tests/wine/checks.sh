# Shared by the Wine check scripts: PASS/FAIL counting, the relay trace, and the session they run in.
# shellcheck shell=bash disable=SC2034  # exe, driver, testapp, work, tray_area ... are read by the scripts that source this file
#
# A script sources lib.sh and this file, calls start_checks BUILD_WIN32_DIR WORK_NAME (or, for a
# session of its own per case, open_checks and exit_session_fresh), runs its checks and ends with
# finish, which prints "N passed, M failed" and exits 1 on any failure. The driver is called with
# drive (lib.sh).

settings_key='HKLM\SOFTWARE\Velmora\Haltix95'

# The platform's numbers that the checks send, or read in the relay trace.
WM_CLOSE=0x10
WM_QUERYENDSESSION=0x11
WM_COMMAND=0x111
WM_SYSCOMMAND=0x112
SC_SCREENSAVE=0xf140
MF_GRAYED=0x1
MF_CHECKED=0x8
MF_BYPOSITION=0x400

# trace_hex NUMBER: the number as the relay trace writes an argument, eight lower-case hex digits.
trace_hex() { printf '%08x' "$(($1))"; }

# The arguments, after the window, of the post that starts the screensaver: SC_SCREENSAVE, lParam 0.
screensaver_post_args=",$(trace_hex $WM_SYSCOMMAND),$(trace_hex $SC_SCREENSAVE),00000000"

# --- verdicts ---

passed=0
failed=0
pass() { echo "PASS $1"; passed=$((passed + 1)); }
fail() { echo "FAIL $1: $2"; failed=$((failed + 1)); }

# expect NAME EXPECTED ACTUAL
expect() {
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1" "expected '$2', got '$3'"; fi
}

# expect_range NAME LOW HIGH ACTUAL: LOW <= ACTUAL <= HIGH, integers.
expect_range() {
    if [[ $4 =~ ^-?[0-9]+$ ]] && [ "$4" -ge "$2" ] && [ "$4" -le "$3" ]; then
        pass "$1 ($4)"
    else
        fail "$1" "expected $2 to $3, got '$4'"
    fi
}

# output_is EXPECTED COMMAND...: succeeds when what COMMAND prints is EXPECTED (for wine_poll).
output_is() { [ "$("${@:2}")" = "$1" ]; }

# expect_soon NAME SECONDS EXPECTED COMMAND...: expect, once COMMAND prints EXPECTED or SECONDS have
# passed; for what the program does after the input that a check gave it.
expect_soon() {
    wine_poll "$2" output_is "$3" "${@:4}"
    expect "$1" "$3" "$("${@:4}")"
}

# --- the program ---

# program_start TRACE EXE ARGS...: starts the program traced, leaves its main window in $main_window
# and its process in $program_pid, and returns once the program waits for input: its start-up (icon,
# hotkey, a timed exit armed from the command line) is done.
program_start() {
    local trace=$1 exe=$2
    shift 2
    wine_start "$trace" "$exe" "$@"
    program_pid=$WINE_LAST_PID
    main_window=$(field hwnd "$(drive wait-window Haltix95 Haltix95 15000)")
    [ -n "$main_window" ] && drive wait-idle "$main_window" 5000 >/dev/null
}

# program_stop NAME [WINDOW [PID]]: closes the window (the main window of the program started last)
# with WM_CLOSE and expects its program (that process) to end with code 0 within 10 s.
program_stop() {
    local window=${2:-${main_window:-}}
    [ -n "${3:-}" ] && WINE_LAST_PID=$3
    [ -n "$window" ] && drive post "$window" $WM_CLOSE 0 0 >/dev/null
    if wine_wait_exit 10; then
        expect "$1: exit code after WM_CLOSE" 0 "$WINE_EXIT_CODE"
    else
        fail "$1: exit code after WM_CLOSE" "still running 10 s after WM_CLOSE"
    fi
}

# Prints the count and exits 1 on any failure.
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit $?
}

# field KEY TEXT: the value of the first "KEY=value" line of TEXT; field_all joins all of them by ','.
field() { printf '%s\n' "$2" | sed -n "s/^$1=//p" | head -n 1; }
field_all() { printf '%s\n' "$2" | sed -n "s/^$1=//p" | paste -sd, -; }

# painted FILE GEOMETRY: takes the picture of that part of the screen again and succeeds when it is
# the one taken before: what it shows has finished painting (for wine_poll; remove FILE first).
# shellcheck disable=SC2317  # called through wine_poll or expect_soon
painted() {
    local before
    before=$(cksum <"$1" 2>/dev/null)
    wine_screenshot "$1" "$2" && [ "$(cksum <"$1")" = "$before" ]
}

# --- the program's dialogs, and the registry as another tool reads it ---

# open_dialog TITLE ITEM...: the dialog opened from the tray icon's menu, its items picked one level
# after the other as a user does ("&Options" "Create &Shortcut..."); its handle is left in $dialog.
# The script sets icon_x and icon_y, where the icon lies on its desktop.
dialog=
open_dialog() {
    local title=$1 item
    shift
    drive click "$icon_x" "$icon_y" 1 right >/dev/null
    drive wait-menu 5000 >/dev/null
    for item in "$@"; do drive pick-menu "$item" >/dev/null; done
    dialog=$(field hwnd "$(drive wait-dialog "$title" 5000)")
}

# click ID: a real click on the control; a click the driver refuses (the control hidden, disabled or
# covered) fails the test.
click() {
    local answer
    answer=$(drive click-control "$dialog" "$1") || fail "click on control $1" "$(field error "$answer")"
}

# reg_data KEY NAME: the data of a value as `wine reg query` prints it; empty when there is none.
reg_data() {
    wine_quiet reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r' |
        awk -v prefix="    $2    " 'index($0, prefix) == 1 {
            rest = substr($0, length(prefix) + 1); sub(/^REG_[A-Z_]+    /, "", rest); print rest; exit }'
}
reg_has() { wine_quiet reg query "$1" /v "$2" </dev/null >/dev/null 2>&1 && echo 1 || echo 0; }

# reg_export_line KEY NAME: the value's line of a `wine reg export`, e.g. "NoLogOff"=hex(5):01,00,00,00
reg_export_line() {
    local file=$work/export.reg
    rm -f "$file"
    wine_quiet reg export "$1" "$(wine_path -w "$file")" /y </dev/null >/dev/null 2>&1
    [ -f "$file" ] && iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | grep "^\"$2\"="
}

# --- the relay trace ---

# The program's image, to tell its own calls (their return address lies inside it) from Wine's:
# image_bounds EXE sets image_base and image_size.
image_bounds() {
    image_base=$((16#$(i686-w64-mingw32-objdump -p "$1" | awk '$1 == "ImageBase" {print $2}')))
    image_size=$((16#$(i686-w64-mingw32-objdump -p "$1" | awk '$1 == "SizeOfImage" {print $2}')))
}

# trace_pid TRACE: in a trace with Wine's process ids ("+timestamp,+pid": "SSSS.mmm:pid:tid:Call ..."),
# the id of the process started first, the program itself; the trace also holds the processes it
# starts (wineboot, the launcher, programs run before exit), traced alike. Empty in a trace without them.
trace_pid() { grep -am1 -oE '^[0-9]+\.[0-9]{3}:[0-9a-f]{4}:' "$1" | cut -d: -f2; }

# program_lines TRACE KIND FUNCTION[|FUNCTION...]: the relay lines of KIND ("Call" or "Ret ") of the
# program's own calls to them, in order: returning into its image, and made by its process.
program_lines() {
    local pid prefix=''
    pid=$(trace_pid "$1")
    [ -n "$pid" ] && prefix="^[0-9.]+:$pid:[0-9a-f]+:"
    grep -aE "$prefix$2 [A-Za-z0-9_]+\.($3)\(" "$1" | while IFS= read -r line; do
        local ret=${line##*ret=}
        ret=$((16#${ret%% *}))
        if [ "$ret" -ge "$image_base" ] && [ "$ret" -lt $((image_base + image_size)) ]; then
            printf '%s\n' "$line"
        fi
    done
}
program_calls() { program_lines "$1" Call "$2"; }
program_returns() { program_lines "$1" 'Ret ' "$2"; }

# The arguments of relay lines, between the parentheses; the name with them: "Function(arguments)".
call_args() { sed -E 's/^[^(]*\((.*)\) ret=.*$/\1/'; }
call_text() { sed -E 's/^.*\.([A-Za-z0-9_]+)\((.*)\) ret=.*$/\1(\2)/'; }
# What a "Ret" line returned.
ret_value() { sed -E 's/.* retval=([0-9a-f]+) .*/\1/'; }
# The timestamp of a relay line in milliseconds (from "+timestamp": seconds with three decimals).
relay_ms() { sed -E 's/^([0-9]+)\.([0-9]{3}):.*/\1\2/; s/^0+([0-9])/\1/'; }

# notify_calls TRACE: "OPERATION ADDRESS" for each Shell_NotifyIconA call of the program (0 add, 1 modify, 2 delete).
notify_calls() {
    program_calls "$1" Shell_NotifyIconA | call_args | while IFS=, read -r operation address; do
        echo "$((16#$operation)) $address"
    done
}

# tip_in_call TRACE ADDRESS N: the tip text of the Nth notify call. Wine converts the record's tip
# (at offset 24 of the 88-byte record) right inside the call; the trace shows that conversion's text.
tip_in_call() {
    local tip_address
    tip_address=$(printf '%08x' $(( 16#$2 + 24 )))
    awk -v n="$3" -v tip="$tip_address" '
        /Call [A-Za-z0-9_]+\.Shell_NotifyIconA\(/ { inside = (++count == n) }
        inside && /Ret  [A-Za-z0-9_]+\.Shell_NotifyIconA\(/ { exit }
        inside && index($0, ".MultiByteToWideChar(") && index($0, "," tip " \"") {
            sub(/^[^"]*"/, ""); sub(/",.*$/, ""); print; exit
        }' "$1"
}

# tray_told TRACE: what the program told the tray from its add on, as "add TIP,modify TIP,delete ...";
# empty when it added no icon. Calls before the add (a timed exit armed while the command line is
# parsed modifies an icon that does not exist yet) show nothing.
tray_told() {
    local calls=() first_add="" told="" i operation
    mapfile -t calls < <(notify_calls "$1")
    for i in "${!calls[@]}"; do
        if [ "${calls[i]%% *}" = 0 ]; then first_add=$i; break; fi
    done
    [ -z "$first_add" ] && return
    for ((i = first_add; i < ${#calls[@]}; i++)); do
        case ${calls[i]%% *} in 0) operation=add ;; 1) operation=modify ;; *) operation=delete ;; esac
        told+="${told:+,}$operation"
        [ "$operation" != delete ] && told+=" $(tip_in_call "$1" "${calls[i]#* }" $((i + 1)))"
    done
    echo "$told"
}

# --- the Wine session ---

# open_checks BUILD_WIN32_DIR WORK_NAME PREFIX_NAME: the paths (exe, driver, testapp, work), the
# program's image bounds, and a Windows 98 prefix BUILD_WIN32_DIR/PREFIX_NAME on a display of its
# own, with no stored settings; traces and screenshots go to BUILD_WIN32_DIR/WORK_NAME. Two runs on
# one prefix would share its desktop and its registry: the second one waits for the first.
open_checks() {
    build=$(realpath "$1")
    exe=$build/Haltix95.exe
    driver=$build/haltix-driver.exe
    testapp=$build/testapp.exe
    work=$build/$2
    wine_driver_use "$driver"
    local file prefix=$build/$3
    for file in "$exe" "$build/HaltixDLL.dll" "$driver" "$testapp"; do
        if [ ! -f "$file" ]; then
            fail "build has $(basename "$file")" "$file is missing"
            finish
        fi
    done
    image_bounds "$exe"

    mkdir -p "$work"
    exec 9>"$prefix.lock"
    if ! flock -n 9; then
        wine_note "another run uses $prefix; waiting for it"
        flock -w 300 9 || { fail "prefix free for this run" "still in use after 300 s"; finish; }
    fi
    rm -f "$work"/*.trace "$work"/*.log "$work"/*.png
    wine_prefix_create "$prefix" || { fail "Wine prefix created, with Wine's fonts" "see above"; finish; }
    wine_display_start own || { fail "display started" "no Xvfb"; finish; }
    wine_set_version win98
    wine_set_dpi 96  # Small Fonts, also after a run that ended with Large Fonts set
    # A crash ends the program with its exception code instead of opening Wine's crash dialog.
    wine_reg_set_dword 'HKCU\Software\Wine\WineDbg' ShowCrashDialog 0
    wine_reg_delete_key "$settings_key"
    # The prefix itself: the checks mean nothing unless the platform id is what the test thinks.
    version=$(drive version)
    expect "prefix in Windows 98 mode reports platform id 1" 1 "$(field platform "$version")"
    expect "prefix in Windows 98 mode reports version 4.10" 4.10 "$(field major "$version").$(field minor "$version")"
}

# The empty notification area is one plain colour once the taskbar has been painted.
tray_plain() {
    wine_screenshot "$work/tray-empty.png" "$tray_area"
    [ "$(identify -format %k "$work/tray-empty.png")" = 1 ]
}

# tray_shows_icon: more than 20 pixels of the notification area differ from the empty one (the
# picture tray_plain took); leaves the count in $differing.
# shellcheck disable=SC2317  # called through wine_poll
tray_shows_icon() {
    wine_screenshot "$work/tray.png" "$tray_area"
    differing=$(compare -metric AE "$work/tray-empty.png" "$work/tray.png" null: 2>&1)
    [ "${differing%% *}" -gt 20 ] 2>/dev/null
}

# start_checks BUILD_WIN32_DIR WORK_NAME: open_checks in the prefix wine-win98, then the desktop with
# its taskbar, which the checks of one script share.
start_checks() {
    open_checks "$1" "$2" wine-win98
    wine_desktop_start "$driver" || { fail "Wine desktop started" "no taskbar within 20 s"; finish; }

    # Where the notification area lies on the 800x600 desktop: the right end of the bottom 20 rows.
    tray_area=160x20+640+580
    wine_poll 5 tray_plain
    expect "empty notification area painted in one colour" 1 "$(identify -format %k "$work/tray-empty.png")"

    # Every function whose calls a check reads; the relay trace shows only these.
    wine_relay_include "GetVersionExA;MessageBeep;MessageBoxA;RegOpenKeyExA;CreateWindowExA;Shell_NotifyIconA;MultiByteToWideChar;RegisterHotKey;UnregisterHotKey;GetDesktopWindow;PostMessageA;ExitWindowsEx"
}

# --- a fresh session for each exit ---

# exit_install FOLDER: copies Haltix95.exe with HaltixDLL.dll into C:\FOLDER (a name with a blank proves
# the short path) and testapp.exe into C:\haltixtest. Sets win_dir, win_exe and win_testapp.
exit_install() {
    local folder=$WINEPREFIX/drive_c/$1
    mkdir -p "$folder" "$WINEPREFIX/drive_c/haltixtest"
    cp "$exe" "$build/HaltixDLL.dll" "$folder/"
    cp "$testapp" "$WINEPREFIX/drive_c/haltixtest/testapp.exe"
    win_dir="C:\\$1"
    win_exe="$win_dir\\Haltix95.exe"
    win_testapp='C:\haltixtest\testapp.exe'
}

# exit_session_stop: ends every process of the prefix and waits until the server is gone.
exit_session_stop() {
    if [ -n "$WINE_HOLD_PID" ]; then
        kill "$WINE_HOLD_PID" 2>/dev/null
        wait "$WINE_HOLD_PID" 2>/dev/null
        WINE_HOLD_PID=
    fi
    wine_server_stop
}

# exit_session_fresh: a new Wine session (server, desktop, taskbar) for the next case. Wine's
# ExitWindowsEx runs "wineboot --end-session --shutdown", which ends the programs of the session.
exit_session_fresh() {
    exit_session_stop
    wine_desktop_start "$driver"
}
