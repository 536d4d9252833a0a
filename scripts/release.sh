#!/usr/bin/env bash
# Makes the release from the Windows build: a zip, a 1.44 MB floppy image and a CD image with
# Haltix95.exe, HaltixDLL.dll, README.TXT and HALTIX95.INF (the setup information that installs and
# removes them), the CD also with AUTORUN.INF (which starts that install), and SHA256SUMS for the three.
#
# Usage: bash scripts/release.sh [WIN32_BUILD_DIR [RELEASE_DIR]]   (build/win32 and build/release)
# Installs what is missing (scripts/setup.sh release). The Windows build is configured and brought
# up to date first, the same way run.sh and test.sh make it (scripts/lib.sh): on a fresh clone it is
# built here, after them their build is reused.
# Every file time inside the three is SOURCE_DATE_EPOCH when that is set, otherwise the time of the
# last commit, so two runs on one commit write the same bytes. The new files are written under
# temporary names and renamed into RELEASE_DIR only when all of them are complete: a run that
# refuses (a missing tool, a folder it cannot write, a failing build) or fails leaves RELEASE_DIR
# as it was.

set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/lib.sh
. "$root/scripts/lib.sh"
build=$(realpath -m "${1:-$root/build/win32}")
release=$(realpath -m "${2:-$root/build/release}")

refuse() {
    echo "release.sh: $1" >&2
    exit 1
}

# The tools, each with the Debian package that has it: those of the release, then the build's.
tools=(zip:zip mformat:mtools mcopy:mtools xorriso:xorriso iconv:libc-bin sha256sum:coreutils dd:coreutils
    "${WIN32_BUILD_TOOLS[@]}")
# What is missing is installed first, as run.sh and test.sh do; a tool still missing then is refused.
mapfile -t missing < <(missing_tools "${tools[@]}")
if [ ${#missing[@]} -gt 0 ]; then
    echo "release.sh: installing what is missing: bash scripts/setup.sh release" >&2
    "$BASH" "$root/scripts/setup.sh" release || true
    mapfile -t missing < <(missing_tools "${tools[@]}")
fi
if [ ${#missing[@]} -gt 0 ]; then
    refuse "missing tools: ${missing[*]}; bash scripts/setup.sh installs them"
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
        refuse "no commit to take the file times from: set SOURCE_DATE_EPOCH (seconds since 1970)"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || refuse "SOURCE_DATE_EPOCH '$SOURCE_DATE_EPOCH' is not a number of seconds"
export SOURCE_DATE_EPOCH

# The folders this run makes for RELEASE_DIR, the deepest first; a failed run removes them again.
made_folders=()
folder=$release
while [ ! -e "$folder" ]; do
    made_folders+=("$folder")
    folder=$(dirname "$folder")
done
staging=
# Whatever ends the run, the staging folder goes; after a failure, so do the folders it made.
clean_up() {
    local status=$?
    [ -n "$staging" ] && rm -rf "$staging"
    if [ "$status" -ne 0 ]; then
        for folder in "${made_folders[@]}"; do rmdir "$folder" 2>/dev/null || break; done
    fi
    return "$status"
}
trap clean_up EXIT
# An interrupt ends the script through the EXIT trap too.
trap 'exit 130' INT TERM

# The release folder must take new files before anything is built.
cannot_write() { refuse "cannot write to $release (${1##*: }); give a folder you can write as the second argument"; }
error=$(mkdir -p "$release" 2>&1) || cannot_write "$error"
error=$(mktemp -d "$release/.staging.XXXXXX" 2>&1) || cannot_write "$error"
staging=$error

echo "Bringing the Windows build in $build up to date"
win32_build "$build" Haltix95 HaltixDLL FloppyBoot >"$staging/build.log" 2>&1 || {
    tail -n 30 "$staging/build.log" >&2
    refuse "the Windows build in $build failed (its last messages are above); $release is unchanged"
}
boot_sector=$build/floppy-boot.bin
[ "$(stat -c %s "$boot_sector")" -eq 512 ] || refuse "$boot_sector is not one 512-byte sector"

# The tools write local times (zip and FAT) or read SOURCE_DATE_EPOCH themselves (mtools, xorriso).
export TZ=UTC LC_ALL=C

log=$staging/log
files=$staging/files
mkdir "$files"

# step NAME COMMAND...: runs one step with its messages kept; on failure shows them and stops.
step() {
    local name=$1
    shift
    "$@" >"$log" 2>&1 || { cat "$log" >&2; refuse "$name failed; $release is unchanged"; }
}

# for_windows SOURCE NAME: the UTF-8 text SOURCE as NAME in code page 1252 with CR LF line ends.
for_windows() { iconv -f UTF-8 -t CP1252 "$1" | sed 's/$/\r/' >"$files/$2"; }
cp "$build/Haltix95.exe" "$build/HaltixDLL.dll" "$files/"
step "README.TXT in code page 1252" for_windows "$root/docs/README.TXT" README.TXT
step "HALTIX95.INF in code page 1252" for_windows "$root/install/HALTIX95.INF" HALTIX95.INF
step "AUTORUN.INF in code page 1252" for_windows "$root/install/AUTORUN.INF" AUTORUN.INF
# What every container holds; the CD also AUTORUN.INF, which starts the install when it is inserted.
names=(Haltix95.exe HaltixDLL.dll README.TXT HALTIX95.INF)
cd_names=("${names[@]}" AUTORUN.INF)
chmod 644 "${cd_names[@]/#/$files/}"
touch -d "@$SOURCE_DATE_EPOCH" "${cd_names[@]/#/$files/}"

make_zip() { (cd "$files" && zip -X -D -q "$staging/haltix95.zip" "${names[@]}"); }

# A 1.44 MB FAT12 floppy image with a fixed label and serial number and our boot code; the files
# keep their times (-m) and their long names.
make_floppy() {
    local image=$staging/haltix95.img
    MTOOLS_NO_VFAT=0 mformat -i "$image" -C -f 1440 -v HALTIX95 -N 95987700 :: &&
        write_boot_code "$image" &&
        MTOOLS_NO_VFAT=0 mcopy -i "$image" -m -D o "${names[@]/#/$files/}" ::
}

# write_boot_code IMAGE: our boot sector's jump (bytes 0-2) and code with its signature (bytes
# 62-511) over IMAGE's first sector; bytes 3-61, the parameter block mformat wrote, stay.
write_boot_code() {
    dd if="$boot_sector" of="$1" bs=1 count=3 conv=notrunc status=none &&
        dd if="$boot_sector" of="$1" bs=1 skip=62 seek=62 count=450 conv=notrunc status=none
}

# ISO 9660 with 8.3 names for MS-DOS, and Joliet names for Windows; the Rock Ridge names that xorriso
# always adds carry owner 0 and plain modes (-r), whoever makes the image.
make_cd() {
    xorriso -as mkisofs -quiet -iso-level 1 -J -r -V HALTIX95 -o "$staging/haltix95.iso" "${cd_names[@]/#/$files/}"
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
haltix95.iso as the CD-ROM (or unpack haltix95.zip), right-click HALTIX95.INF and choose Install
(the CD starts that itself), then start Haltix95 from the Start menu's Programs. Add/Remove Programs
removes it again. README.TXT says more.
EOF
