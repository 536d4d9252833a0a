#!/usr/bin/env bash
# Makes the release twice with scripts/release.sh, each from a fresh copy of this tree that has no
# build yet, in different folders, at different times, as different users and time zones: checks
# that release.sh builds what it needs there and writes the release, and that both builds give the
# same bytes.
#
# Usage: reproducible.sh [REFERENCE_WIN32_DIR]
# With a reference build (the test command's build/win32, a MinSizeRel build of the same tree) its
# Haltix95.exe, HaltixDLL.dll and floppy-boot.bin must be those bytes too.
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.

set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# The waits: wine_nothing_happens_for (no Wine session is started here).
# shellcheck source=tests/wine/lib.sh
. "$root/tests/wine/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$root/tests/wine/checks.sh"
reference=${1:+$(realpath "$1")}
binaries=(Haltix95.exe HaltixDLL.dll floppy-boot.bin)
outputs=(SHA256SUMS haltix95.img haltix95.iso haltix95.zip)

scratch=$(mktemp -d /tmp/haltix-repro.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
# Two source folders whose names and depths differ; each name is searched for in the binaries.
first=$scratch/haltixsrcfirst
second=$scratch/another-folder/haltixsrcsecond-with-a-longer-name

# copy_tree DEST: the files of this tree that git knows or would add (what a commit would hold),
# without build/ and anything else ignored.
copy_tree() {
    mkdir -p "$1"
    git -C "$root" ls-files -z --cached --others --exclude-standard |
        tar -C "$root" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$1" -xf -
}

# release_in SOURCE USER TZ EPOCH UMASK: scripts/release.sh run in SOURCE as a user does on a fresh
# clone, under another user name, time zone, locale, umask and SOURCE_DATE_EPOCH; it builds the
# Windows build in SOURCE/build/win32 and writes SOURCE/build/release.
release_in() {
    local source=$1 log=$1.log
    (
        cd "$source" || exit 1
        umask "$5"
        export USER=$2 LOGNAME=$2 TZ=$3 LC_ALL=C SOURCE_DATE_EPOCH=$4
        bash scripts/release.sh
    ) >"$log" 2>&1 || { tail -n 20 "$log" >&2; return 1; }
}

# pe_time_stamp FILE: the header's TimeDateStamp, at 8 bytes into the PE header.
pe_time_stamp() {
    local header
    header=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
    od -An -tu4 -j $((header + 8)) -N 4 "$1" | tr -d ' '
}

# contains FILE TEXT: whether FILE holds TEXT, as 8-bit characters or as UTF-16LE.
hex() { od -An -tx1 -v | tr -d ' \n'; }
contains() {
    local bytes
    bytes=$(hex <"$1")
    [[ $bytes == *"$(printf '%s' "$2" | hex)"* || $bytes == *"$(printf '%s' "$2" | iconv -f ASCII -t UTF-16LE | hex)"* ]]
}

copy_tree "$first"
copy_tree "$second"
release_in "$first" haltixbuilderone UTC 1 022 || { fail "release.sh on a fresh tree (first)" "see above"; finish; }
# The second build runs later than the first one's link: nothing of the clock may reach the bytes.
wine_nothing_happens_for 2
release_in "$second" haltixbuildertwo Pacific/Auckland 1700000000 077 ||
    { fail "release.sh on a fresh tree (second)" "see above"; finish; }
for source in "$first" "$second"; do
    expect "release.sh on a fresh tree builds and writes the release (${source##*/})" "${outputs[*]}" \
        "$(cd "$source/build/release" 2>/dev/null && ls -A | LC_ALL=C sort | paste -sd' ' -)"
done

for name in "${binaries[@]}"; do
    a=$first/build/win32/$name
    b=$second/build/win32/$name
    if cmp -s "$a" "$b"; then
        pass "$name: two builds in different folders give the same bytes ($(stat -c %s "$a") bytes)"
    else
        fail "$name: two builds in different folders give the same bytes" "$(cmp "$a" "$b" | head -n 1)"
    fi
    if [ -n "$reference" ]; then
        if cmp -s "$a" "$reference/$name"; then
            pass "$name: the same bytes as $reference/$name"
        else
            fail "$name: the same bytes as $reference/$name" "$(cmp "$a" "$reference/$name" | head -n 1)"
        fi
    fi
    leaks=()
    for text in haltixsrcfirst haltixsrcsecond haltix-repro haltixbuilderone haltixbuildertwo \
        "$(date +%Y-%m-%d)" "$(date +%Y%m%d)" "$(LC_ALL=C date '+%b %e %Y')" "$(LC_ALL=C date '+%b %d %Y')"; do
        contains "$b" "$text" && leaks+=("'$text'")
    done
    expect "$name: holds nothing of the build folder, the user or the date" "" "${leaks[*]}"
done
expect "Haltix95.exe: PE header time stamp is 0" 0 "$(pe_time_stamp "$second/build/win32/Haltix95.exe")"
finish
