# Shared by the Wine check scripts: PASS/FAIL counting, the driver's answers, the relay trace, and the session they run in.
# shellcheck shell=bash disable=SC2034  # exe, driver, work, tray_area ... are read by the scripts that source this file
#
# A script sources lib.sh and this file, calls start_checks BUILD_WIN32_DIR WORK_NAME, runs its checks
# and ends with finish, which prints "N passed, M failed" and exits 1 on any failure.

settings_key='HKLM\SOFTWARE\Velmora\Haltix95'

# shellcheck source=tests/wine/verdicts.sh
. "$(dirname "${BASH_SOURCE[0]}")/verdicts.sh"

# --- reading the driver's answers and the relay trace ---

drive() { wine_quiet "$driver" "$@" </dev/null 2>/dev/null | tr -d '\r'; }

# field KEY TEXT (verdicts.sh) gives the first "KEY=value" line's value; field_all joins all of them by ','.
field_all() { printf '%s\n' "$2" | sed -n "s/^$1=//p" | paste -sd, -; }

# program_calls TRACE FUNCTION[|FUNCTION...]: the relay lines of the calls the program itself made to them, in order.
program_calls() {
    grep -E "Call [A-Za-z0-9_]+\.($2)\(" "$1" | while IFS= read -r line; do
        local ret=${line##*ret=}
        ret=$(( 16#${ret%% *} ))
        if [ "$ret" -ge "$image_base" ] && [ "$ret" -lt $((image_base + image_size)) ]; then printf '%s\n' "$line"; fi
    done
}

# The arguments of a relay line, between the parentheses.
call_args() { sed -E 's/^[^(]*\((.*)\) ret=.*$/\1/'; }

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

# start_checks BUILD_WIN32_DIR WORK_NAME: the Windows 98 session the checks run in, on a display of
# its own; traces and screenshots go to BUILD_WIN32_DIR/WORK_NAME.
start_checks() {
    build=$(realpath "$1")
    exe=$build/Haltix95.exe
    driver=$build/haltix-driver.exe
    testapp=$build/testapp.exe
    work=$build/$2
    local file
    for file in "$exe" "$driver" "$testapp"; do
        if [ ! -f "$file" ]; then
            fail "build has $(basename "$file")" "$file is missing"
            finish
        fi
    done
    # The program's image, to tell its own calls (their return address lies inside it) from Wine's.
    image_base=$(( 16#$(i686-w64-mingw32-objdump -p "$exe" | awk '$1 == "ImageBase" {print $2}') ))
    image_size=$(( 16#$(i686-w64-mingw32-objdump -p "$exe" | awk '$1 == "SizeOfImage" {print $2}') ))

    mkdir -p "$work"
    # Two runs on one build would share the prefix, its desktop and its registry: the second one waits.
    exec 9>"$build/wine-win98.lock"
    if ! flock -n 9; then
        wine_note "another run uses $build; waiting for it"
        flock -w 300 9 || { fail "prefix free for this run" "still in use after 300 s"; finish; }
    fi
    rm -f "$work"/*.trace "$work"/*.png
    wine_prefix_create "$build/wine-win98" || { fail "Wine prefix created" "wineboot failed"; finish; }
    wine_display_start own || { fail "display started" "no Xvfb"; finish; }
    wine_set_version win98
    # A crash ends the program with its exception code instead of opening Wine's crash dialog.
    wine_reg_set_dword 'HKCU\Software\Wine\WineDbg' ShowCrashDialog 0
    wine_reg_delete_key "$settings_key"
    wine_desktop_start "$driver" || { fail "Wine desktop started" "no taskbar within 20 s"; finish; }

    # Where the notification area lies on the 800x600 desktop: the right end of the bottom 20 rows.
    tray_area=160x20+640+580
    # The empty notification area is one plain colour once the taskbar has been painted.
    for _ in $(seq 20); do
        wine_screenshot "$work/tray-empty.png" "$tray_area"
        [ "$(identify -format %k "$work/tray-empty.png")" = 1 ] && break
        sleep 0.25
    done
    expect "empty notification area painted in one colour" 1 "$(identify -format %k "$work/tray-empty.png")"

    # The prefix itself: the checks below mean nothing unless the platform id is what the test thinks.
    version=$(drive version)
    expect "prefix in Windows 98 mode reports platform id 1" 1 "$(field platform "$version")"
    expect "prefix in Windows 98 mode reports version 4.10" 4.10 "$(field major "$version").$(field minor "$version")"

    # Every function whose calls a check reads; the relay trace shows only these.
    wine_relay_include "GetVersionExA;MessageBeep;MessageBoxA;RegOpenKeyExA;CreateWindowExA;Shell_NotifyIconA;MultiByteToWideChar;RegisterHotKey;UnregisterHotKey;GetDesktopWindow;PostMessageA;ExitWindowsEx"
}
