#!/usr/bin/env bash
# Makes the release from the Windows build: a zip, a 1.44 MB floppy image and a CD image with
# Haltix95.exe, HaltixDLL.dll and README.TXT, and SHA256SUMS for the three.
#
# Usage: bash scripts/release.sh [WIN32_BUILD_DIR [RELEASE_DIR]]   (build/win32 and build/release)
# The Windows build must have been made (MinSizeRel, as scripts/test.sh makes it); it is brought up
# to date first. Every file time inside the three is SOURCE_DATE_EPOCH when that is set, otherwise
# the time of the last commit, so two runs on one commit write the same bytes. The new files are
# written under temporary names and renamed into RELEASE_DIR only when all of them are complete.

set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/win32}")
release=$(realpath -m "${2:-$root/build/release}")
win32_build_command="cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel && cmake --build build/win32"

refuse() {
    echo "release.sh: $1" >&2
    exit 1
}

# The tools, each with the Debian package that has it.
tools=(zip:zip mformat:mtools mcopy:mtools xorriso:xorriso iconv:libc-bin sha256sum:coreutils cmake:cmake)
missing=()
for entry in "${tools[@]}"; do
    command -v "${entry%%:*}" >/dev/null 2>&1 || missing+=("${entry%%:*} (package ${entry#*:})")
done
if [ ${#missing[@]} -gt 0 ]; then
    refuse "missing tools: ${missing[*]}; bash scripts/setup.sh installs them"
fi

if [ ! -f "$build/CMakeCache.txt" ] || [ ! -f "$build/Haltix95.exe" ] || [ ! -f "$build/HaltixDLL.dll" ]; then
    refuse "the Windows build has not been made: no Haltix95.exe and HaltixDLL.dll in $build; make it with: $win32_build_command"
fi
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
if [ "$build_type" != MinSizeRel ]; then
    refuse "$build is a '${build_type:-no type}' build; a release is made from the MinSizeRel build: $win32_build_command"
fi
cmake --build "$build" --target Haltix95 HaltixDLL >/dev/null || refuse "the Windows build in $build fails"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
        refuse "no commit to take the file times from: set SOURCE_DATE_EPOCH (seconds since 1970)"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || refuse "SOURCE_DATE_EPOCH '$SOURCE_DATE_EPOCH' is not a number of seconds"
# The tools write local times (zip and FAT) or read the variable themselves (mtools, xorriso).
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C

mkdir -p "$release"
staging=$(mktemp -d "$release/.staging.XXXXXX")
trap 'rm -rf "$staging"' EXIT
# An interrupt ends the script through the EXIT trap too.
trap 'exit 130' INT TERM
log=$staging/log
files=$staging/files
mkdir "$files"

# step NAME COMMAND...: runs one step with its messages kept; on failure shows them and stops.
step() {
    local name=$1
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; refuse "$name failed; $release is unchanged"; }
}

# README.TXT: code page 1252 with CR LF line ends, from the UTF-8 text in docs/.
readme_cp1252() { iconv -f UTF-8 -t CP1252 "$root/docs/README.TXT" | sed 's/$/\r/' >"$files/README.TXT"; }
cp "$build/Haltix95.exe" "$build/HaltixDLL.dll" "$files/"
step "README.TXT in code page 1252" readme_cp1252
names=(Haltix95.exe HaltixDLL.dll README.TXT)
chmod 644 "${names[@]/#/$files/}"
touch -d "@$SOURCE_DATE_EPOCH" "${names[@]/#/$files/}"

make_zip() { (cd "$files" && zip -X -D -q "$staging/haltix95.zip" "${names[@]}"); }

# A 1.44 MB FAT12 floppy image with a fixed label and serial number; the files keep their times (-m)
# and their long names.
make_floppy() {
    local image=$staging/haltix95.img
    MTOOLS_NO_VFAT=0 mformat -i "$image" -C -f 1440 -v HALTIX95 -N 95987700 :: &&
        MTOOLS_NO_VFAT=0 mcopy -i "$image" -m -D o "${names[@]/#/$files/}" ::
}

# ISO 9660 with 8.3 names for MS-DOS, and Joliet names for Windows; the Rock Ridge names that xorriso
# always adds carry owner 0 and plain modes (-r), whoever makes the image.
make_cd() {
    xorriso -as mkisofs -quiet -iso-level 1 -J -r -V HALTIX95 -o "$staging/haltix95.iso" "${names[@]/#/$files/}"
}

make_sums() { (cd "$staging" && sha256sum haltix95.zip haltix95.img haltix95.iso >SHA256SUMS); }

step "the zip (zip)" make_zip
step "the floppy image (mformat, mcopy)" make_floppy
step "the CD image (xorriso)" make_cd
step "SHA256SUMS" make_sums

outputs=(haltix95.zip haltix95.img haltix95.iso SHA256SUMS)
for output in "${outputs[@]}"; do
    chmod 644 "$staging/$output"
    mv -f "$staging/$output" "$release/$output"
done

echo "The release, in $release:"
for output in "${outputs[@]}"; do printf '  %-14s %9d bytes\n' "$output" "$(stat -c %s "$release/$output")"; done
cat <<EOF
On a Windows 95 or 98 machine, real or virtual: attach haltix95.img as floppy drive A: or
haltix95.iso as the CD-ROM (or unpack haltix95.zip), copy Haltix95.exe and HaltixDLL.dll together
into one folder, for example C:\\Program Files\\Haltix95, and start Haltix95.exe. README.TXT says more.
EOF
