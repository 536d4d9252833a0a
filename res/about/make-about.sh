#!/bin/sh
# Renders the About box's logo (Velmora.mvg over a gradient, 80x140, 8 bits per pixel) and its hand
# cursor (Hand_261.mvg, 32x32, 16 colours, hot spot 6,1) into the .bmp and .cur that Haltix95.rc names.
# Usage: make-about.sh [OUTPUT_DIR]   (default: this folder)
# Needs ImageMagick (Debian's imagemagick) and icoutils.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
mkdir -p "$out"

# Debian's binary by its versioned name first, so that no other convert on PATH is picked up.
convert=convert
if command -v convert-im6.q16 >/dev/null 2>&1; then convert="convert-im6.q16"; fi
command -v icotool >/dev/null 2>&1 || { echo "make-about.sh: icotool (icoutils) is missing" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The logo: smooth edges and the gradient need more than 16 colours; at most 256 are kept, without
# dithering, so the bitmap has 8 bits per pixel. Its rows are long runs of one colour, so it is
# stored run-length encoded (BI_RLE8): a quarter of the plain size.
"$convert" -size 80x140 gradient:'#2A4CA0-#060A20' \
    -draw "$(grep -v "^#" "$here/Velmora.mvg")" \
    -dither None -colors 256 -type Palette -compress RLE "BMP3:$out/Velmora.bmp"
bits=$(od -An -tu2 -j28 -N2 "$out/Velmora.bmp" | tr -d ' ')
compression=$(od -An -tu4 -j30 -N4 "$out/Velmora.bmp" | tr -d ' ')
if [ "$bits" != 8 ] || [ "$compression" != 1 ]; then
    echo "make-about.sh: Velmora.bmp has $bits bits per pixel, compression $compression; want 8 and 1 (RLE8)" >&2
    exit 1
fi

# The cursor: drawn without anti-aliasing, so every pixel is black, white or transparent.
"$convert" -size 32x32 xc:none +antialias -draw "$(grep -v "^#" "$here/Hand_261.mvg")" \
    -define png:color-type=6 "PNG32:$tmp/hand.png"
icotool -c --cursor -X 6 -Y 1 -b 4 -o "$out/Hand_261.cur" "$tmp/hand.png"
