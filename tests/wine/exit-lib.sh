# Shell functions of the exit tests and the benchmark, on top of lib.sh: a fresh Wine session per exit, relay-trace readers.
# shellcheck shell=bash disable=SC2034  # the EXIT_* results are read by the scripts that source this file
#
# Source lib.sh first. exit_setup BUILD_DIR sets the paths below; exit_session_fresh gives the next case
# a Wine session that no earlier exit can have ended or disturbed.

EXIT_BUILD=
EXIT_EXE=
EXIT_DRIVER=
EXIT_TESTAPP=
EXIT_IMAGE_BASE=
EXIT_IMAGE_SIZE=
EXIT_WIN_DIR=
EXIT_WIN_EXE=
EXIT_WIN_TESTAPP=

# exit_setup BUILD_DIR: checks the build and sets EXIT_EXE, EXIT_DRIVER, EXIT_TESTAPP and the image
# bounds of Haltix95.exe (calls whose return address lies inside it are the program's own).
exit_setup() {
    EXIT_BUILD=$(realpath "$1")
    EXIT_EXE=$EXIT_BUILD/Haltix95.exe
    EXIT_DRIVER=$EXIT_BUILD/haltix-driver.exe
    EXIT_TESTAPP=$EXIT_BUILD/testapp.exe
    local file
    for file in "$EXIT_EXE" "$EXIT_BUILD/HaltixDLL.dll" "$EXIT_DRIVER" "$EXIT_TESTAPP"; do
        [ -f "$file" ] || { wine_note "$file is missing"; return 1; }
    done
    EXIT_IMAGE_BASE=$((16#$(i686-w64-mingw32-objdump -p "$EXIT_EXE" | awk '$1 == "ImageBase" {print $2}')))
    EXIT_IMAGE_SIZE=$((16#$(i686-w64-mingw32-objdump -p "$EXIT_EXE" | awk '$1 == "SizeOfImage" {print $2}')))
}

# exit_install FOLDER: copies Haltix95.exe with HaltixDLL.dll into C:\FOLDER (a name with a blank proves
# the short path) and testapp.exe into C:\haltixtest. Sets EXIT_WIN_DIR, EXIT_WIN_EXE, EXIT_WIN_TESTAPP.
exit_install() {
    local folder=$WINEPREFIX/drive_c/$1
    mkdir -p "$folder" "$WINEPREFIX/drive_c/haltixtest"
    cp "$EXIT_EXE" "$EXIT_BUILD/HaltixDLL.dll" "$folder/"
    cp "$EXIT_TESTAPP" "$WINEPREFIX/drive_c/haltixtest/testapp.exe"
    EXIT_WIN_DIR="C:\\$1"
    EXIT_WIN_EXE="$EXIT_WIN_DIR\\Haltix95.exe"
    EXIT_WIN_TESTAPP='C:\haltixtest\testapp.exe'
}

# exit_session_stop: ends every process of the prefix (wineserver -k) and waits until the server is gone.
exit_session_stop() {
    if [ -n "$WINE_HOLD_PID" ]; then
        kill "$WINE_HOLD_PID" 2>/dev/null
        wait "$WINE_HOLD_PID" 2>/dev/null
        WINE_HOLD_PID=
    fi
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
}

# exit_session_fresh: a new Wine session (server, desktop, taskbar) for the next case. Wine's
# ExitWindowsEx runs "wineboot --end-session --shutdown", which ends the programs of the session.
exit_session_fresh() {
    exit_session_stop
    wine_desktop_start "$EXIT_DRIVER"
}

# exit_start_traced TRACE ARGS...: like wine_start, with relay timestamps ("SSSS.mmm:pid:tid:Call ...")
# and Wine's process and thread ids, so that gaps between calls can be measured. EXIT_CHANNELS adds
# Wine debug channels (e.g. "+msg").
exit_start_traced() {
    local trace=$1
    shift
    WINEDEBUG=+timestamp,+pid,+relay${EXIT_CHANNELS:+,$EXIT_CHANNELS} wine "$@" </dev/null >/dev/null 2>"$trace" &
    WINE_LAST_PID=$!
}

# exit_pid TRACE: Wine's id of the process started first in TRACE, the program itself; the trace also
# holds the processes it starts (wineboot, the launcher, programs run before exit), traced alike.
exit_pid() { grep -am1 -E '^[0-9]+\.[0-9]{3}:[0-9a-f]{4}:' "$1" | cut -d: -f2; }

# exit_lines TRACE KIND FUNCTION[|FUNCTION...]: the relay lines of KIND ("Call" or "Ret ") of the
# program's own calls to them, in order: made by its process, returning into its image.
exit_lines() {
    local pid
    pid=$(exit_pid "$1")
    grep -aE "^[0-9.]+:$pid:[0-9a-f]+:$2 [A-Za-z0-9_]+\.($3)\(" "$1" | while IFS= read -r line; do
        local ret=${line##*ret=}
        ret=$((16#${ret%% *}))
        if [ "$ret" -ge "$EXIT_IMAGE_BASE" ] && [ "$ret" -lt $((EXIT_IMAGE_BASE + EXIT_IMAGE_SIZE)) ]; then
            printf '%s\n' "$line"
        fi
    done
}
exit_calls() { exit_lines "$1" Call "$2"; }
exit_returns() { exit_lines "$1" 'Ret ' "$2"; }

# The arguments of relay lines, between the parentheses; the name with them: "Function(arguments)".
exit_args() { sed -E 's/^[^(]*\((.*)\) ret=.*$/\1/'; }
exit_call_text() { sed -E 's/^.*\.([A-Za-z0-9_]+)\((.*)\) ret=.*$/\1(\2)/'; }
# What a "Ret" line returned.
exit_retval() { sed -E 's/.* retval=([0-9a-f]+) .*/\1/'; }
# The timestamp of a relay line in milliseconds (from "+timestamp": seconds with three decimals).
exit_ms() { sed -E 's/^([0-9]+)\.([0-9]{3}):.*/\1\2/; s/^0+([0-9])/\1/'; }
