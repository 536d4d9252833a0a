#!/bin/bash
# Checks the finished Haltix95.exe with independent tools (file, objdump, wrestool, icotool) for what Windows 95/98 need.
# Usage: tests/binary/check-exe.sh BUILD_WIN32_DIR
# Prints one PASS/FAIL line per check, the file size, and ends with "N passed, M failed"; exits 1 on any failure.
set -u

here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: check-exe.sh BUILD_WIN32_DIR}
objdump=i686-w64-mingw32-objdump
strings=i686-w64-mingw32-strings
imports_list=$here/imports.txt

passed=0
failed=0
pass() { echo "PASS: $*"; passed=$((passed + 1)); }
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in file "$objdump" "$strings" wrestool icotool; do
    command -v "$tool" >/dev/null 2>&1 || fail "tool $tool is missing (icoutils, binutils-mingw-w64-i686, file)"
done
[ "$failed" -eq 0 ] || finish

exe=$build/Haltix95.exe
[ -f "$exe" ] || exe=$(find "$build" -name Haltix95.exe -type f 2>/dev/null | head -n 1)
if [ -z "$exe" ] || [ ! -f "$exe" ]; then
    fail "Haltix95.exe not found under $build"
    finish
fi
echo "checking $exe"

# --- PE header -------------------------------------------------------------------------------------

kind=$(file -b "$exe")
case $kind in
    "PE32 executable (GUI) Intel 80386"*) pass "file: $kind" ;;
    *) fail "file says '$kind', want a PE32 GUI executable for Intel 80386" ;;
esac

"$objdump" -p "$exe" >"$tmp/headers.txt" 2>&1 || fail "objdump -p could not read the executable"

header_field() { # name -> value as objdump prints it
    awk -v name="$1" '$1 == name { print $2; exit }' "$tmp/headers.txt"
}
expect_field() { # name wanted
    local got
    got=$(header_field "$1")
    if [ "$got" = "$2" ]; then pass "$1 is $2"; else fail "$1 is '${got}', want $2"; fi
}
expect_field MajorOSystemVersion 4
expect_field MinorOSystemVersion 0
expect_field MajorSubsystemVersion 4
expect_field MinorSubsystemVersion 0
expect_field Subsystem 00000002
expect_field DllCharacteristics 00000000

# Windows 9x does not run TLS callbacks reliably and refuses static TLS in some loads.
tls=$(awk '$1 == "Entry" && $2 == "9" { print $3 " " $4; exit }' "$tmp/headers.txt")
if [ "$tls" = "00000000 00000000" ]; then pass "no TLS directory"; else fail "TLS directory present: '$tls'"; fi
if "$objdump" -h "$exe" | awk '{ print $2 }' | grep -qx '\.tls'; then
    fail "a .tls section is present"
else
    pass "no .tls section"
fi

# --- Imports, function by function -----------------------------------------------------------------

# "DLL function" pairs from objdump's import tables; DLL names upper-case without ".dll".
awk '
    /^\tDLL Name: / { dll = toupper($3); sub(/\.DLL$/, "", dll); next }
    dll != "" && /^\t[0-9a-f]+\t/ { print dll " " $3 }
' "$tmp/headers.txt" | sort -u >"$tmp/imports.actual"
grep -v '^[[:space:]]*\(#\|$\)' "$imports_list" | awk '{ print toupper($1) " " $2 }' | sort -u >"$tmp/imports.wanted"

# COMDLG32 is not among them: the file dialog's library is loaded by name when Browse first needs it.
allowed="KERNEL32 USER32 GDI32 ADVAPI32 SHELL32 OLE32"
while read -r dll _; do
    case " $allowed " in
        *" $dll "*) ;;
        *) fail "import from $dll, which is not one of $allowed" ;;
    esac
done < <(cut -d' ' -f1 "$tmp/imports.actual" | sort -u)

while read -r dll function; do
    fail "import $dll $function is not in tests/binary/imports.txt"
done < <(comm -23 "$tmp/imports.actual" "$tmp/imports.wanted")
while read -r dll function; do
    fail "import $dll $function is listed but not imported"
done < <(comm -13 "$tmp/imports.actual" "$tmp/imports.wanted")
matched=$(comm -12 "$tmp/imports.actual" "$tmp/imports.wanted" | wc -l)
if [ "$matched" -gt 0 ]; then pass "$matched imports match tests/binary/imports.txt"; fi
if grep -q ' <none>$' "$tmp/imports.actual"; then fail "an import by ordinal"; fi
# OLE32 comes first in the import table, so that the loader maps it before the libraries that
# would otherwise take part of its preferred address range under Wine (win32/CMakeLists.txt).
first_dll=$(awk '/^\tDLL Name: / { print toupper($3); exit }' "$tmp/headers.txt")
if [ "$first_dll" = OLE32.DLL ]; then pass "OLE32 first in the import table"; else fail "the import table begins with '$first_dll', want OLE32.DLL"; fi
if grep -q '^COMDLG32 ' "$tmp/imports.actual"; then
    fail "COMDLG32 is imported at load time"
elif "$strings" -n 8 "$exe" | grep -qix 'comdlg32\.dll'; then
    pass "COMDLG32 not imported; the program names comdlg32.dll to load it when Browse needs it"
else
    fail "the name comdlg32.dll, by which Browse loads the file dialog's library, is not in the program"
fi

# --- Resources -------------------------------------------------------------------------------------

wrestool -l "$exe" >"$tmp/resources.txt" 2>&1 || fail "wrestool -l could not read the resources"
# Windows 95/98 refuse a module with a numeric resource type or name above 0x7FFF.
too_big=$(grep -oE -- '--(type|name)=[0-9]+' "$tmp/resources.txt" | awk -F= '$2 > 32767' | sort -u | tr '\n' ' ')
if [ -z "$too_big" ] && [ -s "$tmp/resources.txt" ]; then
    pass "no resource id above 0x7FFF ($(wc -l <"$tmp/resources.txt") resources)"
else
    fail "resource ids above 0x7FFF: ${too_big:-no resources listed}"
fi

for named in 4:HALTIX1 4:HALTIX2 9:HALTIX3 5:115; do
    type=${named%:*}
    name=${named#*:}
    if grep -qE -- "--type=$type --name='?$name'? " "$tmp/resources.txt"; then
        pass "resource type $type name $name present"
    else
        fail "resource type $type name $name missing"
    fi
done

# --- Icons: ten groups of one 16-colour image each -------------------------------------------------

groups=$(grep -c -- '--type=14 ' "$tmp/resources.txt")
if [ "$groups" -eq 10 ]; then pass "10 icon groups"; else fail "$groups icon groups, want 10"; fi

mkdir -p "$tmp/icons"
wrestool -x --type=14 -o "$tmp/icons" "$exe" 2>/dev/null
for icon in ICON_1:32 ICON_2:32 ICON_3:32 ICON_4:32 ICON_5:32 ICON_6:16 ICON_7:32 ICON_9:32 ICON_A:32 ICON_B:32; do
    name=${icon%:*}
    size=${icon#*:}
    ico=$(find "$tmp/icons" -name "*_14_$name.ico" | head -n 1)
    if [ -z "$ico" ]; then
        fail "icon group $name missing"
        continue
    fi
    listing=$(icotool -l "$ico" 2>&1)
    want="--icon --index=1 --width=$size --height=$size --bit-depth=4 --palette-size=16"
    if [ "$listing" = "$want" ]; then
        pass "icon $name: one ${size}x${size} image, 4 bits, 16 colours"
    else
        fail "icon $name: icotool lists '$listing', want '$want'"
    fi
done

# The drawings must still render to valid icons (pixels may differ between ImageMagick versions).
if "$here/../../res/icons/make-icons.sh" "$tmp/regenerated" >"$tmp/make-icons.log" 2>&1; then
    bad=""
    for icon in Icon_1:32 Icon_2:32 Icon_3:32 Icon_4:32 Icon_5:32 Icon_6:16 Icon_7:32 Icon_9:32 Icon_A:32 Icon_B:32; do
        name=${icon%:*}
        size=${icon#*:}
        listing=$(icotool -l "$tmp/regenerated/$name.ico" 2>&1)
        [ "$listing" = "--icon --index=1 --width=$size --height=$size --bit-depth=4 --palette-size=16" ] || bad="$bad $name"
    done
    if [ -z "$bad" ]; then pass "icons regenerate from res/icons as 4-bit icons of the right sizes"; else fail "regenerated icons wrong:$bad"; fi
else
    fail "res/icons/make-icons.sh failed: $(tail -n 1 "$tmp/make-icons.log")"
fi

# --- The About box's logo and hand cursor, and the templates of the shell dialogs --------------------

for named in 5:250 5:262 5:266 2:VELMORA 12:261; do
    type=${named%:*}
    name=${named#*:}
    if grep -qE -- "--type=$type --name='?$name'? " "$tmp/resources.txt"; then
        pass "resource type $type name $name present"
    else
        fail "resource type $type name $name missing"
    fi
done

# A bitmap resource is the file without its 14-byte file header: the info header comes first.
bitmap_header() { # FILE -> "width height planes bits compression", FILE beginning at the info header
    printf '%s %s %s %s %s' "$(od -An -td4 -j4 -N4 "$1" | tr -d ' ')" "$(od -An -td4 -j8 -N4 "$1" | tr -d ' ')" \
        "$(od -An -tu2 -j12 -N2 "$1" | tr -d ' ')" "$(od -An -tu2 -j14 -N2 "$1" | tr -d ' ')" \
        "$(od -An -tu4 -j16 -N4 "$1" | tr -d ' ')"
}
if wrestool -x --raw --type=2 --name=VELMORA "$exe" >"$tmp/velmora.dib" 2>/dev/null && [ -s "$tmp/velmora.dib" ]; then
    got=$(bitmap_header "$tmp/velmora.dib")
    # 80 wide, 140 high (bottom-up), one plane, 8 bits per pixel, run-length encoded (BI_RLE8).
    if [ "$got" = "80 140 1 8 1" ]; then pass "bitmap VELMORA: 80x140, 8 bits per pixel, RLE8"; else fail "bitmap VELMORA header is '$got', want '80 140 1 8 1'"; fi
else
    fail "bitmap VELMORA cannot be extracted"
fi
# The cursor image as stored: its hot spot (two words), then the image's info header, whose height
# counts the image and its mask. (wrestool rebuilds .cur files four bytes short, so icotool cannot
# read its output; the stored bytes are read here instead.)
want_cursor="--cursor --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16 --hotspot-x=6 --hotspot-y=1"
cursor_groups=$(grep -c -- '--type=12 ' "$tmp/resources.txt")
cursor_images=$(grep -c -- '--type=1 ' "$tmp/resources.txt")
if wrestool -x --raw --type=1 "$exe" >"$tmp/cursor.bin" 2>/dev/null && [ -s "$tmp/cursor.bin" ]; then
    hotspot="$(od -An -tu2 -j0 -N2 "$tmp/cursor.bin" | tr -d ' '),$(od -An -tu2 -j2 -N2 "$tmp/cursor.bin" | tr -d ' ')"
    tail -c +5 "$tmp/cursor.bin" >"$tmp/cursor.dib"
    got="$cursor_groups $cursor_images $hotspot $(bitmap_header "$tmp/cursor.dib")"
    if [ "$got" = "1 1 6,1 32 64 1 4 0" ]; then
        pass "cursor 261: one 32x32 image, 4 bits per pixel, hot spot 6,1"
    else
        fail "cursor: groups, images, hot spot and header are '$got', want '1 1 6,1 32 64 1 4 0'"
    fi
else
    fail "cursor image cannot be extracted"
fi

# The drawings must still render to the same kinds of image (pixels may differ between versions).
if "$here/../../res/about/make-about.sh" "$tmp/about" >"$tmp/make-about.log" 2>&1; then
    got=$(tail -c +15 "$tmp/about/Velmora.bmp" >"$tmp/about/velmora.dib" && bitmap_header "$tmp/about/velmora.dib")
    listing=$(icotool -l "$tmp/about/Hand_261.cur" 2>&1)
    if [ "$got" = "80 140 1 8 1" ] && [ "$listing" = "$want_cursor" ]; then
        pass "logo and cursor regenerate from res/about"
    else
        fail "regenerated logo '$got' or cursor '$listing' wrong"
    fi
else
    fail "res/about/make-about.sh failed: $(tail -n 1 "$tmp/make-about.log")"
fi

# --- Version block ---------------------------------------------------------------------------------

if wrestool -x --raw --type=16 "$exe" >"$tmp/version.bin" 2>/dev/null && [ -s "$tmp/version.bin" ]; then
    "$strings" -el -n 1 "$tmp/version.bin" >"$tmp/version.txt"
    version_value() { # key -> the text stored after it
        awk -v key="$1" 'found { print; exit } $0 == key { found = 1 }' "$tmp/version.txt"
    }
    for pair in "FileDescription=Haltix 95/98" "FileVersion=7.7.1.1" "InternalName=Haltix95" \
                "OriginalFilename=Haltix95.exe" "ProductVersion=7.7" "CompanyName=Velmora" \
                "ProductName=Haltix 95/98"; do
        key=${pair%%=*}
        want=${pair#*=}
        got=$(version_value "$key")
        if [ "$got" = "$want" ]; then pass "version $key \"$want\""; else fail "version $key is '$got', want '$want'"; fi
    done
    if version_value LegalCopyright | grep -q Velmora; then
        pass "version LegalCopyright names Velmora"
    else
        fail "version LegalCopyright missing"
    fi
    if grep -qx 040904E4 "$tmp/version.txt"; then pass "version string block 040904E4"; else fail "no string block 040904E4"; fi
    # The fixed part follows the key VS_VERSION_INFO at offset 40: signature, struct version,
    # file version (MS, LS), product version (MS, LS).
    fixed=$(od -An -tx4 -j40 -N24 "$tmp/version.bin" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
    if [ "$fixed" = "feef04bd 00010000 00070007 00010001 00070007 00010001" ]; then
        pass "fixed file and product version 7.7.1.1"
    else
        fail "fixed version part is '$fixed'"
    fi
else
    fail "no version resource"
fi

# Nothing runs constructors of globals in an executable without a C runtime: no object file of the
# program may carry a constructor list (.ctors or .init_array).
objects=$(find "$build/win32" -name '*.obj' 2>/dev/null)
if [ -z "$objects" ]; then
    fail "no object files of the program under $build/win32"
else
    with_constructors=""
    for object in $objects; do
        if "$objdump" -h "$object" | grep -qE ' \.(ctors|init_array)'; then
            with_constructors="$with_constructors $(basename "$object")"
        fi
    done
    if [ -z "$with_constructors" ]; then
        pass "no global constructors in the program's object files"
    else
        fail "global constructors (nothing would run them) in:$with_constructors"
    fi
fi

echo "size of $(basename "$exe"): $(stat -c %s "$exe") bytes"
finish
