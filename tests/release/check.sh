#!/usr/bin/env bash
# Makes the release with scripts/release.sh and reads it back with tools of others: unzip for the
# zip, mtools for the floppy image, xorriso for the CD image, sha256sum for the sums, and an INF
# reader of its own (inf-check.py) for the HALTIX95.INF in each of the three; checks that it
# reuses the build it is given, that a second run writes the same bytes, and that the script refuses
# cleanly what it cannot do (a missing tool, a folder it cannot write, a failing build).
#
# Usage: check.sh BUILD_WIN32_DIR   (the Windows build of scripts/lib.sh; the release goes to build/release)
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.

set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# The waits: wine_nothing_happens_for (no Wine session is started here).
# shellcheck source=tests/wine/lib.sh
. "$root/tests/wine/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$root/tests/wine/checks.sh"
build=$(realpath "${1:?usage: check.sh BUILD_WIN32_DIR}")
release=$root/build/release
release_script=$root/scripts/release.sh
outputs=(haltix95.zip haltix95.img haltix95.iso SHA256SUMS)
names=(Haltix95.exe HaltixDLL.dll README.TXT HALTIX95.INF)
# The CD also holds AUTORUN.INF; these are its Joliet names, in the order xorriso lists them.
cd_names=(AUTORUN.INF HALTIX95.INF Haltix95.exe HaltixDLL.dll README.TXT)

scratch=$(mktemp -d /tmp/haltix-release-check.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# sums DIR: the SHA-256 of the four outputs in DIR (or "missing"), one line each.
sums() {
    local output
    for output in "${outputs[@]}"; do
        if [ -f "$1/$output" ]; then sha256sum <"$1/$output" | cut -d' ' -f1; else echo missing; fi
    done
}

# --- two runs, at different times, under another time zone and umask: the same bytes ---

# The build's outputs, with their times to the nanosecond: a reused build leaves them as they were.
# It is brought up to date first, as run.sh and test.sh leave it.
build_outputs() { stat -c '%n %y' "$build/Haltix95.exe" "$build/HaltixDLL.dll" "$build/floppy-boot.bin" 2>&1; }
# shellcheck source=scripts/lib.sh
. "$root/scripts/lib.sh"
win32_build "$build" Haltix95 HaltixDLL FloppyBoot >"$scratch/build.log" 2>&1 ||
    { cat "$scratch/build.log"; fail "the Windows build in $build" "it failed"; finish; }
built=$(build_outputs)
if ! bash "$release_script" "$build" "$release" >"$scratch/first.log" 2>&1; then
    cat "$scratch/first.log"
    fail "release.sh writes the release" "it failed"
    finish
fi
expect "release.sh reuses the build it is given: no binary made again" "$built" "$(build_outputs)"
expect "release.sh writes the four files" "$(printf '%s\n' "${outputs[@]}" | LC_ALL=C sort | paste -sd' ' -)" \
    "$(cd "$release" && ls -A | LC_ALL=C sort | paste -sd' ' -)"
wine_nothing_happens_for 2  # the clock moves on (zip times count in 2 s steps): none of it may reach the bytes
(umask 077 && TZ=America/New_York bash "$release_script" "$build" "$scratch/second" >/dev/null 2>&1)
expect "a second run writes the same bytes" "$(sums "$release")" "$(sums "$scratch/second")"

# The time release.sh gives every file: SOURCE_DATE_EPOCH, or the last commit's.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

# --- the zip, read with unzip ---

zip=$release/haltix95.zip
expect "zip lists the three files" "${names[*]}" "$(unzip -Z1 "$zip" | paste -sd' ' -)"
for name in Haltix95.exe HaltixDLL.dll; do
    if unzip -p "$zip" "$name" | cmp -s - "$build/$name"; then
        pass "zip: $name is the build's"
    else
        fail "zip: $name is the build's" "unzip -p gives other bytes"
    fi
done
# zipinfo -T shows each time as yyyymmdd.hhmmss; a zip time has two-second steps.
late=()
while read -r stamp name; do
    seconds=$(date -u -d "${stamp:0:8} ${stamp:9:2}:${stamp:11:2}:${stamp:13:2}" +%s)
    [ $((seconds - epoch)) -ge -2 ] && [ $((seconds - epoch)) -le 2 ] || late+=("$name $stamp")
done < <(zipinfo -T "$zip" | awk 'NF >= 9 && $1 ~ /^-/ { print $8, $9 }')
expect "zip: every file time is the commit's ($(date -u -d "@$epoch" '+%F %T'))" "" "${late[*]}"
unzip -p "$zip" README.TXT >"$scratch/readme-zip"
unzip -p "$zip" HALTIX95.INF >"$scratch/inf-zip"

# --- the floppy image, read with mtools and file ---

floppy=$release/haltix95.img
expect "floppy image is 1.44 MB" 1474560 "$(stat -c %s "$floppy")"
case $(file -b "$floppy") in
*"FAT (12 bit)"*) pass "floppy image: file sees a FAT12 file system" ;;
*) fail "floppy image: file sees a FAT12 file system" "$(file -b "$floppy")" ;;
esac
listing=$(LC_ALL=C MTOOLS_SKIP_CHECK=1 mdir -i "$floppy" :: 2>&1)
expect "floppy image: label HALTIX95" "HALTIX95" "$(sed -n 's/^ *Volume in drive : is //p' <<<"$listing" | tr -d ' ')"
expect "floppy image: serial number 9598-7700" "9598-7700" "$(sed -n 's/^ *Volume Serial Number is //p' <<<"$listing")"
# mdir's file lines: SHORT EXT SIZE DATE TIME [LONG NAME]; the long names Windows shows come last.
files_listed() { awk -v fields="$1" '$4 ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/ && NF == fields' <<<"$listing"; }
expect "floppy image: both long names" "Haltix95.exe HaltixDLL.dll" "$(files_listed 6 | awk '{ print $6 }' | paste -sd' ' -)"
expect "floppy image: README.TXT and HALTIX95.INF under their 8.3 names" "README TXT,HALTIX95 INF" \
    "$(files_listed 5 | awk '{ print $1, $2 }' | paste -sd, -)"
expect "floppy image: every file dated at the commit's minute" \
    "$(date -u -d "@$epoch" '+%Y-%m-%d %-H:%M') x4" \
    "$( (files_listed 5; files_listed 6) | awk '{ print $4, $5 }' | sort | uniq -c | awk '{ print $2, $3, "x" $1 }')"
for name in Haltix95.exe HaltixDLL.dll; do
    if MTOOLS_SKIP_CHECK=1 mtype -i "$floppy" "::$name" | cmp -s - "$build/$name"; then
        pass "floppy image: $name is the build's"
    else
        fail "floppy image: $name is the build's" "mtype gives other bytes"
    fi
done
MTOOLS_SKIP_CHECK=1 mtype -i "$floppy" ::README.TXT >"$scratch/readme-floppy"
MTOOLS_SKIP_CHECK=1 mtype -i "$floppy" ::HALTIX95.INF >"$scratch/inf-floppy"

# --- the CD image, read with xorriso ---

cd_image=$release/haltix95.iso
xorriso_list() { xorriso -read_fs "$1" ${2:+-ecma119_map "$2"} -indev "$cd_image" -ls / 2>/dev/null | tr -d "'" | paste -sd' ' -; }
expect "CD image: Joliet names" "${cd_names[*]}" "$(xorriso_list norock)"
expect "CD image: ISO 9660 names for MS-DOS" "AUTORUN.INF;1 HALTIX95.EXE;1 HALTIX95.INF;1 HALTIXDL.DLL;1 README.TXT;1" \
    "$(xorriso_list ecma119 unmapped)"
expect "CD image: volume id HALTIX95" "HALTIX95" \
    "$(xorriso -indev "$cd_image" -pvd_info 2>/dev/null | sed -n "s/^Volume Id *: *//p")"
mkdir "$scratch/cd"
xorriso -osirrox on -read_fs norock -indev "$cd_image" -extract / "$scratch/cd" >/dev/null 2>&1
for name in Haltix95.exe HaltixDLL.dll; do
    if cmp -s "$scratch/cd/$name" "$build/$name"; then
        pass "CD image: $name is the build's"
    else
        fail "CD image: $name is the build's" "the extracted file differs or is missing"
    fi
done
expect "CD image: every file time is the commit's" "$(printf "$epoch %.0s" "${cd_names[@]}" | sed 's/ $//')" \
    "$(for name in "${cd_names[@]}"; do stat -c %Y "$scratch/cd/$name" 2>/dev/null || echo missing; done | paste -sd' ' -)"

# --- README.TXT: one text in all three, for Windows ---

if cmp -s "$scratch/readme-zip" "$scratch/readme-floppy" && cmp -s "$scratch/readme-zip" "$scratch/cd/README.TXT"; then
    pass "README.TXT is the same in the zip, on the floppy and on the CD"
else
    fail "README.TXT is the same in the zip, on the floppy and on the CD" "they differ"
fi
readme=$scratch/readme-floppy
lines=$(tr -cd '\n' <"$readme" | wc -c)
expect "README.TXT: every line ends in CR LF" "$lines" "$(grep -c $'\r$' "$readme")"
expect "README.TXT: no CR but before LF" "$lines" "$(tr -cd '\r' <"$readme" | wc -c)"
if iconv -f CP1252 -t UTF-8 "$readme" >"$scratch/readme-utf8" 2>/dev/null; then
    pass "README.TXT: valid code page 1252"
else
    fail "README.TXT: valid code page 1252" "iconv cannot read it"
fi
expect "README.TXT: no line over 78 columns" "" \
    "$(tr -d '\r' <"$scratch/readme-utf8" | awk 'length > 78 { printf "%s%d (%d)", sep, NR, length; sep = ", " }')"
# Every option of the README's option table, in README.TXT too.
options=$(sed -n 's/^| *\(`\/[^|]*\)|.*/\1/p' "$root/README.md" | grep -oE '/[a-z](:[a-z])?' | sort -u)
absent=()
[ -n "$options" ] || absent=("(no options found in README.md's table)")
for option in $options; do
    grep -qF -- "$option" "$scratch/readme-utf8" || absent+=("$option")
done
expect "README.TXT: every command-line option of the README" "" "${absent[*]}"

# --- HALTIX95.INF: one file in all three, read by a reader of our own by the setup library's rules ---

if cmp -s "$scratch/inf-zip" "$scratch/inf-floppy" && cmp -s "$scratch/inf-zip" "$scratch/cd/HALTIX95.INF"; then
    pass "HALTIX95.INF is the same in the zip, on the floppy and on the CD"
else
    fail "HALTIX95.INF is the same in the zip, on the floppy and on the CD" "they differ"
fi
# inf_read CONTAINER INF NAME...: the reader's verdicts on the INF beside the files the container holds.
inf_read() {
    local container=$1 output
    shift
    if output=$(python3 "$here/inf-check.py" "$@" 2>&1); then
        pass "$container: HALTIX95.INF read by inf-check.py ($(tail -n 1 <<<"$output"))"
    else
        fail "$container: HALTIX95.INF read by inf-check.py" "$(grep -v '^PASS' <<<"$output" | paste -sd' ' -)"
    fi
}
mkdir "$scratch/inf"
cp "$scratch/inf-zip" "$scratch/inf/HALTIX95.INF"
mapfile -t held < <(unzip -Z1 "$zip")
inf_read zip "$scratch/inf/HALTIX95.INF" "${held[@]}"
cp "$scratch/inf-floppy" "$scratch/inf/HALTIX95.INF"
mapfile -t held < <(LC_ALL=C MTOOLS_SKIP_CHECK=1 mdir -b -i "$floppy" :: | sed 's|^::/||')
inf_read "floppy image" "$scratch/inf/HALTIX95.INF" "${held[@]}"
mapfile -t held < <(cd "$scratch/cd" && printf '%s\n' *)
inf_read "CD image" "$scratch/cd/HALTIX95.INF" "${held[@]}"
# AUTORUN.INF: Windows' autorun reads its [autorun] section; CR LF like every text for Windows.
autorun=$(tr -d '\r' <"$scratch/cd/AUTORUN.INF" 2>/dev/null | paste -sd'|' -)
expect "CD image: AUTORUN.INF opens the install of the CD's HALTIX95.INF, with the program's icon" \
    '[autorun]|open=rundll.exe setupx.dll,InstallHinfSection DefaultInstall 132 .\HALTIX95.INF|icon=HALTIX95.EXE,0' "$autorun"
expect "CD image: AUTORUN.INF's lines end in CR LF" 3 "$(grep -c $'\r$' "$scratch/cd/AUTORUN.INF" 2>/dev/null)"

# --- the sums, checked by sha256sum ---

expect "SHA256SUMS: the three files, all OK" "haltix95.zip: OK haltix95.img: OK haltix95.iso: OK" \
    "$(cd "$release" && sha256sum -c SHA256SUMS 2>&1 | paste -sd' ' -)"

# --- refusals: a clear message, and nothing written to the release folder ---

# A PATH that has every tool the script looks for but WITHOUT (only the lookups run before the refusal).
path_without() {
    local dir=$scratch/path-without-$1 tool
    mkdir -p "$dir"
    for tool in dirname realpath mktemp zip mformat mcopy xorriso iconv sha256sum dd \
        cmake make c++ nasm i686-w64-mingw32-g++ i686-w64-mingw32-windres; do
        [ "$tool" = "$1" ] || ln -sf "$(command -v "$tool")" "$dir/$tool"
    done
    echo "$dir"
}
# A build folder whose cache belongs to another source tree: cmake refuses to build there.
mkdir -p "$scratch/other-tree-build"
echo "CMAKE_HOME_DIRECTORY:INTERNAL=$scratch/another-tree" >"$scratch/other-tree-build/CMakeCache.txt"
# A failing CD step, after the zip and the floppy image are written.
mkdir -p "$scratch/failing-xorriso"
printf '#!/bin/sh\necho "xorriso: no space left on device" >&2\nexit 5\n' >"$scratch/failing-xorriso/xorriso"
chmod +x "$scratch/failing-xorriso/xorriso"

# as_is DIR COMMAND...: runs COMMAND.
as_is() { "${@:2}"; }
# read_only DIR COMMAND...: runs COMMAND while DIR cannot be written: by its mode for a user, and for
# root, whom modes do not stop, by a read-only bind mount in a mount namespace of the command's own.
read_only() {
    local dir=$1 status
    shift
    if [ "$(id -u)" -ne 0 ]; then
        chmod a-w "$dir"
        "$@"
        status=$?
        chmod u+w "$dir"
        return "$status"
    fi
    # shellcheck disable=SC2016  # expanded by the inner shell
    unshare --mount "$BASH" -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && shift && exec "$@"' \
        read-only "$dir" "$@"
}

# NAME|PATH|BUILD DIR|MESSAGE (a part of it)|RUN WITH (as_is, read_only)
refusals=(
    "no mformat|$(path_without mformat)|$build|missing tools: mformat (package mtools); bash scripts/setup.sh installs them|as_is"
    "no xorriso|$(path_without xorriso)|$build|missing tools: xorriso (package xorriso)|as_is"
    "no zip|$(path_without zip)|$build|missing tools: zip (package zip)|as_is"
    "no nasm|$(path_without nasm)|$build|missing tools: nasm (package nasm)|as_is"
    "no cross compiler|$(path_without i686-w64-mingw32-g++)|$build|missing tools: i686-w64-mingw32-g++ (package g++-mingw-w64-i686)|as_is"
    "a folder it cannot write|$PATH|$build|release.sh: cannot write to |read_only"
    "a build that fails|$PATH|$scratch/other-tree-build|the Windows build in $scratch/other-tree-build failed|as_is"
    "the CD step fails|$scratch/failing-xorriso:$PATH|$build|the CD image (xorriso) failed|as_is"
)
for case in "${refusals[@]}"; do
    IFS='|' read -r name path build_dir message run_with <<<"$case"
    # Each case writes into a fresh folder and into one that holds the release made above.
    fresh=$scratch/out-fresh
    kept=$scratch/out-kept
    rm -rf "$fresh" "$kept"
    mkdir -p "$fresh"
    cp -r "$release" "$kept"
    for out in "$fresh" "$kept"; do
        "$run_with" "$out" env PATH="$path" "$BASH" "$release_script" "$build_dir" "$out" \
            >"$scratch/refusal.out" 2>"$scratch/refusal.err"
        status=$?
        [ "$status" -ne 0 ] || break
    done
    if [ "$status" -eq 0 ]; then
        fail "refuses with $name" "release.sh succeeded"
        continue
    fi
    if grep -qF -- "$message" "$scratch/refusal.err"; then
        pass "refuses with $name: says '$message'"
    else
        fail "refuses with $name: says '$message'" "it said '$(paste -sd' ' "$scratch/refusal.err")'"
    fi
    expect "refuses with $name: nothing written to a new release folder" "" "$(ls -A "$fresh")"
    expect "refuses with $name: an earlier release left as it was" "$(sums "$release") $(ls -A "$release" | paste -sd' ' -)" \
        "$(sums "$kept") $(ls -A "$kept" | paste -sd' ' -)"
done

# A release folder that cannot be made (a file stands in its path): refused before anything is
# built or written, and no folder is left behind.
echo "not a folder" >"$scratch/a-file"
PATH=$PATH "$BASH" "$release_script" "$scratch/no-build-here" "$scratch/a-file/release" \
    >"$scratch/refusal.out" 2>"$scratch/refusal.err"
status=$?
expect "refuses a release folder under a file: status 1, says it cannot write there" \
    "1 release.sh: cannot write to $scratch/a-file/release (Not a directory); give a folder you can write as the second argument" \
    "$status $(paste -sd' ' "$scratch/refusal.err")"
expect "refuses a release folder under a file: nothing built or made" "not a folder, no build" \
    "$(cat "$scratch/a-file"), $([ -e "$scratch/no-build-here" ] && echo build || echo no build)"

# A failed run into a new release folder some levels deep leaves none of the folders it made.
deep=$scratch/new/deeper/release
PATH="$scratch/failing-xorriso:$PATH" "$BASH" "$release_script" "$build" "$deep" >/dev/null 2>&1
expect "a failed run into a new folder removes the folders it made" "absent" \
    "$([ -e "$scratch/new" ] && echo present || echo absent)"

finish
