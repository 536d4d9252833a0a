#!/usr/bin/env bash
# Replays every script of a folder on the real Haltix95.exe under Wine set to Windows 98, each in a
# Wine session of its own, and writes NAME.wine.trace (and the session's relay trace NAME.relay)
# into OUT_DIR, beside the winsim traces.
#
# Usage: wine-side.sh BUILD_WIN32_DIR SCRIPT_DIR OUT_DIR [JOBS]
#   BUILD_WIN32_DIR  the Windows build (Haltix95.exe, HaltixDLL.dll, haltix-replay.exe, haltix-driver.exe, testapp.exe)
#   SCRIPT_DIR       the scripts, NAME.script (tests/replay/FORMAT.md)
#   JOBS             sessions replayed at once, each with its own prefix and display (default 6)
# A script that needs a set-up Wine does not have (a "machine" line other than the two keys and
# no-comdlg, which are made here) gets a trace of one line, "# skipped: REASON". Exits 1 when a
# replay could not run at all.

set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:?usage: wine-side.sh BUILD_WIN32_DIR SCRIPT_DIR OUT_DIR [JOBS]}")
scripts=$(realpath "${2:?usage: wine-side.sh BUILD_WIN32_DIR SCRIPT_DIR OUT_DIR [JOBS]}")
out=$(realpath -m "${3:?usage: wine-side.sh BUILD_WIN32_DIR SCRIPT_DIR OUT_DIR [JOBS]}")
jobs=${4:-6}
mkdir -p "$out"

for file in Haltix95.exe HaltixDLL.dll haltix-replay.exe haltix-driver.exe testapp.exe quick.exe; do
    [ -f "$build/$file" ] || { echo "wine-side: $build/$file is missing" >&2; exit 1; }
done

# The calls the replayer reads from the relay trace: the exits, the icon, the hotkey, the menus,
# and the waits for the programs run before an exit (a step settles only once they have returned).
relay_functions="ExitWindowsEx;WinExec;SetSystemPowerState;PostMessageA;LoadIconA;Shell_NotifyIconA;RegisterHotKey;UnregisterHotKey;LoadMenuA;GetSubMenu;CheckMenuItem;EnableMenuItem;TrackPopupMenuEx;WaitForSingleObject"
# The longest a session may take: its clock steps, then a minute for the rest.
session_seconds() { awk '$1 == "clock" { s += $2 } $1 == "end" && $2 == "session" { s += $5 } END { print s + 60 }' "$1"; }

# skip_reason SCRIPT: why the script cannot be replayed under Wine; empty when it can.
skip_reason() {
    local word
    for word in $(awk '$1 == "machine" { print $2 }' "$1"); do
        case $word in
        run-key | policies-key | no-comdlg) ;;
        *) echo "the machine's set-up '$word' is not made under Wine"; return ;;
        esac
    done
}

# replay_one SCRIPT: one session in a fresh Wine session of the current prefix.
replay_one() {
    local script=$1 name reason trace relay seconds word
    name=$(basename "$script" .script)
    trace=$out/$name.wine.trace relay=$out/$name.relay
    reason=$(skip_reason "$script")
    if [ -n "$reason" ]; then
        echo "# skipped: $reason" >"$trace"
        return
    fi
    exit_session_stop
    wine_reg_delete_key "$settings_key"
    wine_reg_delete_key 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
    wine_reg_delete_key 'HKCU\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer'
    for word in $(awk '$1 == "machine" { print $2 }' "$script"); do
        case $word in
        run-key) wine_quiet reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Run' /f >/dev/null 2>&1 ;;
        policies-key) wine_quiet reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer' /f >/dev/null 2>&1 ;;
        esac
    done
    wine_relay_include "$relay_functions"
    if ! wine_desktop_start "$build/haltix-driver.exe"; then
        echo "# skipped: the Wine desktop did not start" >"$trace"
        return
    fi
    seconds=$(session_seconds "$script")
    # COMDLG32 missing: Wine loads no such DLL for the session's programs. Entries of the list are
    # separated by ';' (a ',' separates names that share one setting).
    local overrides=$WINEDLLOVERRIDES
    grep -qx 'machine no-comdlg' "$script" && overrides+="${overrides:+;}comdlg32=d"
    cp "$script" "$WINEPREFIX/drive_c/session.script"
    rm -f "$relay"
    WINEDLLOVERRIDES=$overrides WINEDEBUG=+timestamp,+pid,+relay wine_bounded "$seconds" wine "$build/haltix-replay.exe" 'C:\session.script' \
        'C:\HALTIX95\HALTIX95.EXE' "$(wine_path -w "$build")" "$(wine_path -w "$relay")" \
        </dev/null 2>"$relay" >"$trace.raw"
    local status=$?
    # Not through a pipe: a program the session started (a shell started anew) would hold it open.
    tr -d '\r' <"$trace.raw" >"$trace"
    rm -f "$trace.raw"
    [ "$status" = 124 ] && echo "# cannot: the replay ran out of its $seconds s" >>"$trace"
    exit_session_stop
}

# The scripts, the longest first, each given to the worker with the least time given so far: a
# worker number and a script a line.
shares() {
    local script
    for script in "$scripts"/*.script; do
        [ -f "$script" ] && echo "$(session_seconds "$script") $script"
    done | sort -k1,1nr -k2 | awk -v jobs="$jobs" '{
        best = 0
        for (w = 1; w < jobs; w++) if (load[w] < load[best]) best = w
        load[best] += $1
        sub(/^[0-9]+ /, "")
        print best " " $0
    }'
}

# worker N: replays the scripts given to it, in a prefix and on a display of its own.
worker() {
    local number=$1 script given
    # shellcheck source=tests/wine/lib.sh
    . "$here/../wine/lib.sh"
    # shellcheck source=tests/wine/checks.sh
    . "$here/../wine/checks.sh"
    wine_prefix_create "$build/replay-prefix-$number" || { echo "wine-side: no prefix $number" >&2; return 1; }
    wine_display_start own || return 1
    wine_set_version win98
    wine_set_dpi 96
    wine_reg_set_dword 'HKCU\Software\Wine\WineDbg' ShowCrashDialog 0
    # Where winsim has the program: C:\HALTIX95\HALTIX95.EXE.
    mkdir -p "$WINEPREFIX/drive_c/HALTIX95"
    cp "$build/Haltix95.exe" "$WINEPREFIX/drive_c/HALTIX95/HALTIX95.EXE"
    cp "$build/HaltixDLL.dll" "$WINEPREFIX/drive_c/HALTIX95/"
    while read -r given script; do
        if [ "$given" = "$number" ]; then replay_one "$script"; fi
    done <"$out/.shares"
}

shares >"$out/.shares"
pids=()
for ((number = 0; number < jobs; number++)); do
    (worker "$number") &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
rm -f "$out/.shares"
exit "$status"
