# The one Windows build, shared by run.sh, test.sh and release.sh (and the release checks): every
# one of them configures build/win32 the same way, so what runs is what is tested and released.
# shellcheck shell=bash disable=SC2034  # WIN32_BUILD_TOOLS is read by the scripts that source this file
#
# Source this file, then call win32_build DIR [TARGET ...].

HALTIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The released configuration: the cross toolchain, MinSizeRel, and warnings as errors.
WIN32_CMAKE_OPTIONS=(
    -DCMAKE_TOOLCHAIN_FILE="$HALTIX_ROOT/cmake/mingw-i686.cmake"
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DHALTIX_WERROR=ON
)

# The programs the Windows build needs, each with the Debian package that has it.
WIN32_BUILD_TOOLS=(cmake:cmake make:make c++:g++ nasm:nasm i686-w64-mingw32-g++:g++-mingw-w64-i686
    i686-w64-mingw32-windres:binutils-mingw-w64-i686)

# win32_build DIR [TARGET ...]: configures DIR as the Windows build (again when it was configured
# otherwise before, as an earlier build of another type) and builds TARGETs, or everything. The
# configure step speaks only when it fails.
win32_build() {
    local dir=$1 log status=0
    shift
    log=$(mktemp)
    cmake -S "$HALTIX_ROOT" -B "$dir" "${WIN32_CMAKE_OPTIONS[@]}" >"$log" 2>&1 || status=$?
    [ "$status" -eq 0 ] || cat "$log" >&2
    rm -f "$log"
    [ "$status" -eq 0 ] || return "$status"
    if [ $# -gt 0 ]; then
        cmake --build "$dir" -j"$(nproc)" --target "$@"
    else
        cmake --build "$dir" -j"$(nproc)"
    fi
}

# missing_tools TOOL:PACKAGE ...: those TOOLs that are not on the PATH, as "TOOL (package PACKAGE)",
# one per line.
missing_tools() {
    local entry
    for entry in "$@"; do
        command -v "${entry%%:*}" >/dev/null 2>&1 || echo "${entry%%:*} (package ${entry#*:})"
    done
}
