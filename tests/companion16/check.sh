#!/usr/bin/env bash
# Checks the built HaltixDLL.dll with parsers we did not write (file, winedump, wrestool), then runs it
# under 32-bit Wine from our 16-bit test host and reads the platform calls from Wine's relay trace.
# Usage: tests/companion16/check.sh BUILD_WIN32_DIR
set -u

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 BUILD_WIN32_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
dll=$build/HaltixDLL.dll
host=$build/companion16/host16.exe
work=$build/companion16-check
passed=0
failed=0

pass() { passed=$((passed + 1)); echo "ok   $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1"; }

# check DESCRIPTION FILE PATTERN: FILE has a line matching the extended regular expression.
check() {
    if grep -Eq -- "$3" "$2"; then pass "$1"; else fail "$1 (no line matching: $3)"; fi
}
# check_fixed DESCRIPTION FILE TEXT: FILE has a line containing TEXT literally.
check_fixed() {
    if grep -Fq -- "$3" "$2"; then pass "$1"; else fail "$1 (no line containing: $3)"; fi
}
check_absent() {
    if grep -Eq -- "$3" "$2"; then fail "$1 (unexpected: $(grep -E -- "$3" "$2" | head -n 1))"; else pass "$1"; fi
}
# check_equal DESCRIPTION EXPECTED ACTUAL
check_equal() {
    if [ "$2" = "$3" ]; then pass "$1"; else fail "$1 (expected '$2', got '$3')"; fi
}

finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit $?
}

for needed in file winedump wrestool od wine wineserver timeout; do
    if ! command -v "$needed" >/dev/null; then
        fail "tool '$needed' is installed"
        finish
    fi
done
for built in "$dll" "$host"; do
    if [ ! -f "$built" ]; then
        fail "$built was built"
        finish
    fi
done
rm -rf "$work"
mkdir -p "$work"

echo "== file"
file -b "$dll" > "$work/file.txt"
cat "$work/file.txt"
check "file: a 16-bit Windows NE library for Windows 4.0" "$work/file.txt" \
    '^MS-DOS executable, NE for MS Windows 3\.x \(4\.0\) \(DLL or font\)$'

echo "== winedump dump"
winedump dump -x "$dll" > "$work/winedump.txt" 2>&1
dump=$work/winedump.txt
# Module flags 8309: library (8000), uses the Windows API (0300), protected mode only (0008),
# one data segment shared by all users (0001).
check "winedump: flags are library, protected mode only, single shared data" "$dump" '^Flags: +8309$'
check "winedump: local heap of 1024 bytes" "$dump" '^Heap size: +1024 bytes$'
check "winedump: no stack of its own" "$dump" '^Stack size: +0 bytes$'
check "winedump: expected Windows version 4.0" "$dump" '^Expected version: +4\.0$'
check "winedump: target system Windows" "$dump" '^Exe type: +2$'
check "winedump: two segments" "$dump" '^Number of segments: +2$'
check "winedump: data segment is the automatic one" "$dump" '^Auto data segment: +2$'
check "winedump: initialisation routine is the entry point" "$dump" '^Entry point: +1:[0-9a-f]{4}$'
check "winedump: module name HALTIXDLL" "$dump" '^ +0: HALTIXDLL$'
check "winedump: description" "$dump" '^ +0: DLL for Haltix95 16-bit functions$'
check "winedump: WEP is a resident name, ordinal 1" "$dump" '^ +1: WEP$'
check "winedump: CALLEXITWINDOWS is ordinal 2" "$dump" '^ +2: CALLEXITWINDOWS$'
check "winedump: CALLEXITWINDOWSEXEC is ordinal 3" "$dump" '^ +3: CALLEXITWINDOWSEXEC$'
exports=$(sed -n '/^Exported entry points:/,/^$/p' "$dump" | grep -E '^ +[0-9]+ ' | awk '{print $1, $2, $4}' | tr '\n' ';')
check_equal "winedump: exactly the three exports, by ordinal, in the code segment" \
    "1 MOVABLE WEP;2 MOVABLE CALLEXITWINDOWS;3 MOVABLE CALLEXITWINDOWSEXEC;" "$exports"
check "winedump: code segment 1 is moveable, preloaded, discardable, with relocations" "$dump" \
    '^ +Flags: +00001150 \(MOVEABLE PRELOAD RELOC_DATA DISCARDABLE\)$'
check "winedump: data segment 2 is moveable and preloaded" "$dump" '^ +Flags: +00000051 \(DATA MOVEABLE PRELOAD\)$'
segment_flags=$(grep -cE '^ +Flags: +0000' "$dump")
check_equal "winedump: one code and one data segment" "2" "$segment_flags"
imports=$(grep -oE 'ptr32 = [A-Z]+\.[0-9]+' "$dump" | sed 's/ptr32 = //' | sort -u | tr '\n' ' ')
check_equal "winedump: far calls to KERNEL and USER ordinals only" \
    "KERNEL.131 KERNEL.4 KERNEL.5 USER.246 USER.7 " "$imports"
check "winedump: two module references" "$dump" '^Number of modrefs: +2$'
check "winedump: the data segment's selector is a relocation" "$dump" '^ +[0-9]+: sel = 2:0000$'

echo "== wrestool"
wrestool -l "$dll" > "$work/wrestool.txt" 2>&1
cat "$work/wrestool.txt"
check "wrestool: one version resource, id 1" "$work/wrestool.txt" '^--type=16 --name=1 \[type=version '
resources=$(grep -c -- '^--type=' "$work/wrestool.txt")
check_equal "wrestool: no other resource" "1" "$resources"
wrestool -x --raw --type=16 --name=1 "$dll" > "$work/version.bin" 2>/dev/null
tr '\0' '\n' < "$work/version.bin" | grep -v '^$' > "$work/version-texts.txt"
# The value of KEY: the text right after the key (the padding between them is only zeros).
version_value() { grep -a -A1 -x -F -- "$1" "$work/version-texts.txt" | sed -n 2p; }
check "version: one string block, U.S. English, code page 1252" "$work/version-texts.txt" '^040904E4$'
while IFS='|' read -r key value; do
    check_equal "version: $key" "$value" "$(version_value "$key")"
done <<'EOF'
FileDescription|Windows Haltix 95 16bit DLL
FileVersion|1.0.0
InternalName|HaltixDLL
OriginalFilename|HaltixDLL.dll
CompanyName|Velmora
ProductName|Haltix 95/98
EOF
# The fixed part: signature, structure version, file version 1.0.0.0, flags mask, flags, OS, type.
fixed=$(od -An -v -tx4 -j20 -N52 "$work/version.bin" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
read -r -a word <<< "$fixed"
check_equal "version: fixed part signature" "feef04bd" "${word[0]:-}"
check_equal "version: file version 1.0.0.0" "00010000 00000000" "${word[2]:-} ${word[3]:-}"
check_equal "version: operating system 16-bit Windows" "00000001" "${word[8]:-}"
check_equal "version: file type library" "00000002" "${word[9]:-}"
hex=$(od -An -v -tx1 "$work/version.bin" | tr -d ' \n')
if [[ $hex == *"5472616e736c6174696f6e00""0904e404"* ]]; then
    pass "version: translation U.S. English, code page 1252"
else
    fail "version: translation U.S. English, code page 1252"
fi

echo "== Wine"
started_xvfb=""
cleanup() {
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    [ -n "$started_xvfb" ] && kill "$started_xvfb" 2>/dev/null
}
prefix=$build/wine16-prefix
export WINEARCH=win32 WINEPREFIX=$prefix
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    for number in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -screen 0 640x480x16 -nolisten tcp > "$work/xvfb.log" 2>&1 < /dev/null &
        started_xvfb=$!
        export DISPLAY=":$number"
        break
    done
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
        sleep 0.1
    done
fi
if [ ! -f "$prefix/system.reg" ]; then
    WINEDEBUG=-all timeout 180 wineboot -i > "$work/wineboot.log" 2>&1 < /dev/null
fi
relay_functions="KERNEL.4;KERNEL.5;KERNEL.50;KERNEL.95;KERNEL.115;KERNEL.131;USER.7;USER.246"
WINEDEBUG=-all wine reg add 'HKCU\Software\Wine' /v Version /d win98 /f > /dev/null 2>&1 < /dev/null
WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /d "$relay_functions" /f \
    > /dev/null 2>&1 < /dev/null
# A crash of the host (a broken entry point) must end it at once, not open Wine's crash dialog.
WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    > /dev/null 2>&1 < /dev/null
WINEDEBUG=-all timeout 60 wineserver -w
version=$(WINEDEBUG=-all wine reg query 'HKCU\Software\Wine' /v Version 2>/dev/null < /dev/null | tr -d '\r' | awk '/Version/ {print $3}')
check_equal "Wine prefix set to Windows 98" "win98" "$version"

# The library and the host side by side, as the launcher and the library would be found.
run=$work/run
mkdir -p "$run"
cp "$dll" "$host" "$run/"

# run_host NAME ARGUMENTS...: runs the host and keeps the 16-bit calls of the trace in NAME.trace.
run_host() {
    local name=$1
    shift
    (cd "$run" && WINEDEBUG=-all,+relay timeout 30 wine host16.exe "$@" > "$work/$name.log" 2>&1 < /dev/null)
    grep -E '(Call|Ret) +(KERNEL|USER)\.[0-9]+:' "$work/$name.log" > "$work/$name.trace"
    echo "-- host16.exe $*"
    grep -vE 'KERNEL\.(5|50|95):' "$work/$name.trace" | sed 's/^/   /'
}
# The value the host reports for the entry point must be what the platform call returned.
returned_by_host() { grep -oE 'returned [0-9A-F]{4}' "$1" | head -n 1 | cut -d' ' -f2; }
returned_by_call() {
    grep -E "Ret +$2:" "$1" | head -n 1 | grep -oE 'retval=[0-9a-f]{8}' | cut -c 12-15 | tr a-f A-F
}
check_call_shape() {
    check "$1: the host's call came back with the stack balanced and registers kept" "$2" \
        'host16: [A-Za-z]+ returned [0-9A-F]{4}, stack balanced, registers kept'
}

run_host restart CallExitWindows
trace=$work/restart.trace
check "load: the library sets up its 1024-byte local heap" "$trace" 'Call KERNEL\.4: LOCALINIT\([0-9a-f]{4},0000,0400\)'
check "load: the heap is ready" "$trace" 'Ret  KERNEL\.4: LOCALINIT\(\) retval=00000001'
loaded_copy=$(awk '/Call KERNEL\.95:/ {inside=1} inside && /Call KERNEL\.131:/ {copy=1} /Ret  KERNEL\.95:/ {inside=0} END {print copy ? "yes" : "no"}' "$trace")
check_equal "load: the environment is read while the library loads" "yes" "$loaded_copy"
check "load: LoadLibrary finds HaltixDLL.dll by its bare name" "$trace" 'Ret  KERNEL\.95: LOADLIBRARY\(\) retval=0000(00[2-9a-f][0-9a-f]|0[1-9a-f][0-9a-f]{2}|[1-9a-f][0-9a-f]{3})'
check "CallExitWindows: ExitWindows(EW_RESTARTWINDOWS, 0)" "$trace" 'Call USER\.7: EXITWINDOWS\(00000042,0000\)'
check_call_shape "CallExitWindows" "$trace"
check_equal "CallExitWindows: returns ExitWindows' result" \
    "$(returned_by_call "$trace" USER.7)" "$(returned_by_host "$trace")"

# Environments made by the host: the library must take the first entry that begins "COMSPEC=".
while IFS='|' read -r name environment expected; do
    [ -z "$name" ] && continue
    run_host "$name" CallExitWindowsExec "$environment"
    trace=$work/$name.trace
    if [ "$expected" = "none" ]; then
        check_absent "$name: no ExitWindowsExec call" "$trace" 'USER\.246'
        check_equal "$name: returns FALSE" "0000" "$(returned_by_host "$trace")"
    else
        check_fixed "$name: ExitWindowsExec($expected, NULL)" "$trace" \
            "Call USER.246: EXITWINDOWSEXEC("
        check_fixed "$name: runs exactly $expected with no parameters" "$trace" \
            "\"${expected//\\/\\\\}\",00000000 (null))"
        check_equal "$name: returns ExitWindowsExec's result" \
            "$(returned_by_call "$trace" USER.246)" "$(returned_by_host "$trace")"
    fi
    check_call_shape "$name" "$trace"
done <<'EOF'
comspec|PATH=C:\WINDOWS;COMSPEC=C:\COMMAND.COM|C:\COMMAND.COM
near-misses|COMSPECX=C:\WRONG.COM;comspec=C:\LOWER.COM;COMSPEC=C:\RIGHT.COM|C:\RIGHT.COM
first-match|XCOMSPEC=C:\X.COM;COMSPEC=C:\FIRST.COM;COMSPEC=C:\SECOND.COM|C:\FIRST.COM
no-comspec|PATH=C:\WINDOWS;ComSpec=C:\COMMAND.COM;COMSPECX=C:\X.COM|none
empty-comspec|COMSPEC=;PATH=C:\WINDOWS|none
EOF

# Wine's own environment spells the name "ComSpec": by exact letter case that is no COMSPEC entry.
run_host wine-environment CallExitWindowsExec
trace=$work/wine-environment.trace
check "wine-environment: the environment is copied at load" "$trace" 'Call KERNEL\.131: GETDOSENVIRONMENT\(\)'
check_absent "wine-environment: no ExitWindowsExec call" "$trace" 'USER\.246'
check_equal "wine-environment: returns FALSE" "0000" "$(returned_by_host "$trace")"
check_call_shape "wine-environment" "$trace"

# Wine's own Rundll.exe hands a library to its 32-bit launcher, where the 16-bit USER module is not
# loaded, so the library's import of USER cannot resolve there: that is why the host above stands in
# for the launcher. When a Wine update lifts this, this check fails, and the launcher itself can be used.
(cd "$run" && WINEDEBUG=-all,+relay timeout 30 wine rundll.exe HaltixDLL.dll,CallExitWindows \
    > "$work/rundll.log" 2>&1 < /dev/null)
echo "-- rundll.exe HaltixDLL.dll,CallExitWindows"
grep -E "Could not load|rundll32" "$work/rundll.log" | sed 's/^/   /'
check_fixed "Wine's Rundll.exe still cannot load the library's USER import (known Wine limitation)" \
    "$work/rundll.log" "Could not load 'USER.DLL' required by 'HALTIXDLL'"

finish
