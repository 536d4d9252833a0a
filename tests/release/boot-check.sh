#!/usr/bin/env bash
# Starts the release's floppy image on an emulated PC (QEMU, without KVM) and reads its text screen:
# with a hard disk whose first sector is startable, that sector runs as the BIOS would have started
# it (at 0000:7C00 with DL=80); with no hard disk, or a blank one, the floppy says in one line what it
# is and waits for a key, and a key makes it try the hard disk again.
#
# Usage: boot-check.sh FLOPPY_IMAGE
# Prints PASS/FAIL per check and ends with "N passed, M failed"; exits 1 on any failure.

set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# The waits: wine_poll and wine_nothing_happens_for (no Wine session is started here).
# shellcheck source=tests/wine/lib.sh
. "$root/tests/wine/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$root/tests/wine/checks.sh"
floppy=$(realpath "${1:?usage: boot-check.sh FLOPPY_IMAGE}")

# The floppy's line, and the first line the hard disk's sector of the check prints.
floppy_line="This is the Haltix95 disk. Remove it and press a key to start the hard disk."
marker_line="Marker disk started at 0000:7C00 with DL=80"
boot_seconds=30

[ -f "$floppy" ] || { fail "floppy image" "$floppy is missing"; finish; }
for tool in qemu-system-i386 nasm; do
    command -v "$tool" >/dev/null || { fail "$tool is installed" "not found (bash scripts/setup.sh installs it)"; finish; }
done

scratch=$(mktemp -d /tmp/haltix-boot-check.XXXXXX)
pc_pid=
monitor=
clean_up() {
    pc_stop
    rm -rf "$scratch"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

# Two small hard disks: one all zeros, and one whose first sector is tests/release/marker_disk.asm.
truncate -s 1M "$scratch/blank.img"
cp "$scratch/blank.img" "$scratch/marker.img"
if ! nasm -f bin -o "$scratch/marker.bin" "$here/marker_disk.asm" ||
    ! dd if="$scratch/marker.bin" of="$scratch/marker.img" conv=notrunc status=none; then
    fail "the marker disk is made" "nasm or dd failed"
    finish
fi

# pc_start [HARD_DISK_IMAGE]: starts a PC from the floppy, with that first hard disk or none. Its
# monitor reads commands from a pipe (pc_command); -snapshot keeps the images unchanged.
pc_start() {
    local disk=()
    [ -n "${1:-}" ] && disk=(-drive "file=$1,if=ide,index=0,format=raw")
    rm -f "$scratch/monitor"
    mkfifo "$scratch/monitor"
    exec {monitor}<>"$scratch/monitor"
    timeout --kill-after=5 120 qemu-system-i386 -machine pc -accel tcg -m 16 -nodefaults -vga std \
        -display none -snapshot -no-reboot -boot a \
        -drive "file=$floppy,if=floppy,index=0,format=raw" "${disk[@]}" \
        -monitor stdio <&"$monitor" >"$scratch/qemu.log" 2>&1 &
    pc_pid=$!
}
pc_command() { echo "$1" >&"$monitor"; }
pc_stop() {
    [ -n "$pc_pid" ] || return 0
    pc_command quit 2>/dev/null
    wine_poll 5 pc_ended || kill "$pc_pid" 2>/dev/null
    wait "$pc_pid" 2>/dev/null
    exec {monitor}>&-
    pc_pid=
}
pc_ended() { ! kill -0 "$pc_pid" 2>/dev/null; }

# screen: the 25 rows of the colour text page at B8000 (a character and its colour per cell), each
# without its trailing blanks, into $scratch/screen.txt.
screen() {
    local dump=$scratch/screen.bin
    rm -f "$dump" "$scratch/screen.txt"
    pc_command "pmemsave 0xb8000 4000 \"$dump\""
    wine_poll 5 dump_complete "$dump" || return 1
    od -An -v -tu1 -w160 "$dump" | awk '{
        row = ""
        for (i = 1; i <= NF; i += 2) row = row sprintf("%c", ($i >= 32 && $i < 127) ? $i : 46)
        sub(/ +$/, "", row)
        print row
    }' >"$scratch/screen.txt"
}
# dump_complete FILE: succeeds once the monitor has written the whole text page to FILE.
# shellcheck disable=SC2317  # called through wine_poll
dump_complete() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -eq 4000 ]; }
# rows LINE: how many rows of the screen read LINE, whole.
rows() { grep -cxF -- "$1" "$scratch/screen.txt"; }
# shellcheck disable=SC2317  # called through wine_poll
shows() { screen && [ "$(rows "$1")" -ge "${2:-1}" ]; }
# What a failed check saw: the screen's rows that are not blank, or why there was no screen.
screen_text() {
    if pc_ended; then
        echo "QEMU ended: $(tail -n 3 "$scratch/qemu.log" | paste -sd' ' -)"
    elif [ -f "$scratch/screen.txt" ]; then
        grep -v '^$' "$scratch/screen.txt" | paste -sd'|' -
    else
        echo "no screen read from QEMU's monitor"
    fi
}

# --- no startable hard disk: the floppy's line, once, until a key ---

# NAME|HARD DISK IMAGE
cases=(
    "no hard disk|"
    "a blank hard disk (no 55 AA)|$scratch/blank.img"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name disk <<<"$case"
    pc_start "$disk"
    if ! wine_poll "$boot_seconds" shows "$floppy_line"; then
        fail "$name: the floppy says what it is" "after ${boot_seconds} s the screen reads '$(screen_text)'"
        pc_stop
        continue
    fi
    pass "$name: the floppy says '$floppy_line'"
    # Waiting for the key: two seconds later the line and the BIOS's boot line are still there once.
    wine_nothing_happens_for 2
    screen
    expect "$name: it waits, the line and 'Booting from Floppy...' shown once" "1 1" \
        "$(rows "$floppy_line") $(rows "Booting from Floppy...")"
    pc_command "sendkey ret"
    if wine_poll 10 shows "$floppy_line" 2; then
        pass "$name: a key makes it try the hard disk again, and say so again"
    else
        fail "$name: a key makes it try the hard disk again, and say so again" "the screen reads '$(screen_text)'"
    fi
    pc_stop
done

# --- a startable hard disk: its sector runs, as the BIOS would have started it ---

pc_start "$scratch/marker.img"
if wine_poll "$boot_seconds" shows "$marker_line"; then
    pass "a startable hard disk: its sector runs at 0000:7C00 with DL=80"
    expect "a startable hard disk: the floppy prints nothing of its own" 0 "$(rows "$floppy_line")"
else
    fail "a startable hard disk: its sector runs at 0000:7C00 with DL=80" "after ${boot_seconds} s the screen reads '$(screen_text)'"
fi
pc_stop

finish
