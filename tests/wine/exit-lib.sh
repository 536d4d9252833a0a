# The exit checks' former names, over lib.sh and checks.sh: kept for the release checks, which speak them.
# shellcheck shell=bash disable=SC2034  # the EXIT_* names are read by the scripts that source this file
# New scripts use open_checks, wine_start with WINE_TRACE, program_calls and call_args directly.

# shellcheck source=tests/wine/checks.sh
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# exit_setup BUILD_DIR: the paths and the program's image bounds, as open_checks sets them, also as EXIT_*.
exit_setup() {
    build=$(realpath "$1")
    exe=$build/Haltix95.exe
    driver=$build/haltix-driver.exe
    testapp=$build/testapp.exe
    local file
    for file in "$exe" "$build/HaltixDLL.dll" "$driver" "$testapp"; do
        [ -f "$file" ] || { wine_note "$file is missing"; return 1; }
    done
    image_bounds "$exe"
    EXIT_BUILD=$build EXIT_EXE=$exe EXIT_DRIVER=$driver EXIT_TESTAPP=$testapp
    EXIT_IMAGE_BASE=$image_base EXIT_IMAGE_SIZE=$image_size
}

# exit_start_traced TRACE ARGS...: wine_start with timestamps and process ids; EXIT_CHANNELS adds channels.
exit_start_traced() { WINE_TRACE=+timestamp,+pid,+relay${EXIT_CHANNELS:+,$EXIT_CHANNELS} wine_start "$@"; }

exit_pid() { trace_pid "$@"; }
exit_lines() { program_lines "$@"; }
exit_calls() { program_calls "$@"; }
exit_returns() { program_returns "$@"; }
exit_args() { call_args; }
exit_call_text() { call_text; }
exit_retval() { ret_value; }
exit_ms() { relay_ms; }
