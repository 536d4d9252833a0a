#!/bin/sh
# Renders the tray icons from the *.mvg drawings beside this script into 16-colour .ico files.
# Usage: make-icons.sh [OUTPUT_DIR]   (default: this folder)
# Needs ImageMagick (Debian's imagemagick) and icoutils. Drawing is done without anti-aliasing in the
# 16 standard VGA colours, so every pixel is a palette colour and icotool can store it in 4 bits.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
mkdir -p "$out"

# Debian's binary by its versioned name first, so that no other convert on PATH is picked up.
convert=convert
if command -v convert-im6.q16 >/dev/null 2>&1; then convert="convert-im6.q16"; fi
command -v icotool >/dev/null 2>&1 || { echo "make-icons.sh: icotool (icoutils) is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

render() { # name size
    "$convert" -size "$2x$2" xc:none +antialias -draw "$(grep -v "^#" "$here/$1.mvg")" \
        -define png:color-type=6 "PNG32:$tmp/$1.png"
    colours=$("$convert" "$tmp/$1.png" -alpha off -format %k info:)
    if [ "$colours" -gt 16 ]; then
        echo "make-icons.sh: $1 uses $colours colours, more than 16" >&2
        exit 1
    fi
    icotool -c -b 4 -o "$out/$1.ico" "$tmp/$1.png"
}

for name in Icon_1 Icon_2 Icon_3 Icon_4 Icon_5 Icon_7 Icon_9 Icon_A Icon_B; do
    render "$name" 32
done
render Icon_6 16
