#!/usr/bin/env bash
# Installs the program with the release's HALTIX95.INF from its floppy image and its CD image into a
# Windows 98 Wine prefix, as Windows' Install verb does (rundll.exe setupx.dll,InstallHinfSection)
# and as rundll32 with setupapi does, uses the installed program as a person would, and removes it
# through its Add/Remove Programs entry (wine uninstaller --remove): nothing of the install or of
# what the program stored may remain.
#
# The prefix is set up as a Windows 98 machine without user profiles: the desktop and the Start menu
# are the folders Desktop and Start Menu of the Windows folder, where the INF removes the shortcuts.
# Wine writes the Start-menu group into setup.ini but has no group converter that makes the
# shortcut from it: that entry is checked as the lines written there.
#
# Usage: install-check.sh BUILD_WIN32_DIR RELEASE_DIR   (the build gives the Wine driver; the release
# holds haltix95.img and haltix95.iso). Prints PASS/FAIL per check and ends with "N passed, M failed";
# exits 1 on any failure. Uses a prefix of its own (BUILD_WIN32_DIR/wine-install-prefix); traces go to
# BUILD_WIN32_DIR/wine-install-check.

set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tests/wine/lib.sh
. "$root/tests/wine/lib.sh"
# shellcheck source=tests/wine/checks.sh
. "$root/tests/wine/checks.sh"

usage="usage: install-check.sh BUILD_WIN32_DIR RELEASE_DIR"
release=$(realpath "${2:?$usage}")
for image in haltix95.img haltix95.iso; do
    [ -f "$release/$image" ] || { fail "release has $image" "$release/$image is missing"; finish; }
done
open_checks "${1:?$usage}" wine-install-check wine-install-prefix
cd "$work" || exit 1

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Haltix95'
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
policies_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer'
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
user_shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
uninstall_string='RunDll setupx.dll,InstallHinfSection DefaultUninstall 4 haltix95.inf'
program_files=(Haltix95.exe HaltixDLL.dll README.TXT)

windows=$WINEPREFIX/drive_c/windows
folder_win='C:\Program Files\Haltix95'
folder=$WINEPREFIX/drive_c/Program\ Files/Haltix95
exe_win="$folder_win\\Haltix95.exe"

# The media: the floppy's files copied out with mtools as drive A:, the CD's extracted with xorriso
# (its Joliet names, as Windows shows them) as drive D:.
floppy=$work/floppy
cd_root=$work/cd
rm -rf "$floppy" "$cd_root"
mkdir -p "$floppy" "$cd_root"
MTOOLS_SKIP_CHECK=1 mcopy -i "$release/haltix95.img" -m '::*' "$floppy/"
xorriso -osirrox on -read_fs norock -indev "$release/haltix95.iso" -extract / "$cd_root" >/dev/null 2>&1
chmod -R u+w "$cd_root"
ln -sfn "$floppy" "$WINEPREFIX/dosdevices/a:"
ln -sfn "$cd_root" "$WINEPREFIX/dosdevices/d:"

# A Windows 98 machine without user profiles: the user's desktop and Start menu in the Windows folder.
for name in Desktop "Start Menu" Programs; do
    case $name in
    Programs) path='C:\windows\Start Menu\Programs' ;;
    *) path="C:\\windows\\$name" ;;
    esac
    wine_reg_set "$user_shell_folders" "$name" "$path"
    wine_reg_set "$shell_folders" "$name" "$path"
    mkdir -p "$(wine_path -u "$path")"
done
# The policies key that Windows 98 has; the program's settings dialog never creates it.
wine_quiet reg add "$policies_key" /f </dev/null >/dev/null 2>&1
wine_reg_set_dword "$policies_key" NoDrives 0

# A clean machine: nothing of an earlier run.
clean_machine() {
    rm -rf "$folder" "$windows/setup.ini" "$windows/Desktop/Haltix.lnk" "$windows/Start Menu/Haltix.lnk" \
        "$windows/Start Menu/Programs/Haltix95"
    find "$windows/inf" -maxdepth 1 -iname haltix95.inf -delete 2>/dev/null
    wine_reg_delete_key "$uninstall_key"
    wine_reg_delete_key "$settings_key"
    wine_quiet reg delete "$run_key" /v "Haltix 95/98" /f </dev/null >/dev/null 2>&1
    wine_quiet reg delete "$policies_key" /v NoLogOff /f </dev/null >/dev/null 2>&1
    wine_quiet reg delete "$policies_key" /v NoClose /f </dev/null >/dev/null 2>&1
}

# key_exists KEY: 1 when the key is there, else 0.
key_exists() { wine_quiet reg query "$1" </dev/null >/dev/null 2>&1 && echo 1 || echo 0; }

# installed_inf: the INF in the Windows INF folder, whatever the case of its name.
installed_inf() { find "$windows/inf" -maxdepth 1 -iname haltix95.inf 2>/dev/null | head -n 1; }

# The entry as `wine uninstaller --list` lists it: "KEY|||NAME".
listed_entry() { wine_quiet uninstaller --list </dev/null 2>/dev/null | tr -d '\r' | grep '^Haltix95|'; }

# setup_ini_lines: the lines of setup.ini as "[SECTION] LINE", without the "=" that Wine's profile
# writer adds after a line that has none.
setup_ini_lines() {
    [ -f "$windows/setup.ini" ] || return 0
    tr -d '\r' <"$windows/setup.ini" |
        awk '/^\[.*\]$/ { section = $0; next } NF { sub(/=$/, ""); print section " " $0 }'
}

# check_installed NAME MEDIUM_DIR: the files landed with the medium's bytes, the INF, the entry.
check_installed() {
    local name=$1 medium=$2 file same=()
    for file in "${program_files[@]}"; do
        cmp -s "$folder/$file" "$medium/$file" && same+=("$file")
    done
    expect "$name: the files in $folder_win, the medium's bytes" "${program_files[*]}" "${same[*]}"
    if cmp -s "$(installed_inf)" "$medium/HALTIX95.INF"; then
        pass "$name: the INF in the Windows INF folder"
    else
        fail "$name: the INF in the Windows INF folder" "'$(installed_inf)' is not the medium's HALTIX95.INF"
    fi
    expect "$name: wine uninstaller --list lists the entry" "Haltix95|||Haltix95 7.7" "$(listed_entry)"
    expect "$name: the entry's version and its UninstallString" "7.7.1.1|$uninstall_string" \
        "$(reg_data "$uninstall_key" DisplayVersion)|$(reg_data "$uninstall_key" UninstallString)"
    expect "$name: the Start-menu group in setup.ini (Wine has no group converter to make its shortcut)" \
        "[progman.groups] haltix95=Haltix95|[haltix95] \"Haltix95\", \"C:\\Program Files\\Haltix95\\Haltix95.exe\"" \
        "$(setup_ini_lines | paste -sd'|' -)"
}

# what_remains: every file, key and value of the install or of the program that is still there.
what_remains() {
    local file
    for file in "${program_files[@]}"; do [ -e "$folder/$file" ] && echo "$folder_win\\$file"; done
    [ -n "$(installed_inf)" ] && echo "the INF in the Windows INF folder"
    for file in "Desktop/Haltix.lnk" "Start Menu/Haltix.lnk" "Start Menu/Programs/Haltix95/Haltix95.lnk"; do
        [ -e "$windows/$file" ] && echo "C:\\windows\\${file//\//\\}"
    done
    [ "$(key_exists "$uninstall_key")" = 1 ] && echo "$uninstall_key"
    [ "$(key_exists "$settings_key")" = 1 ] && echo "$settings_key"
    [ "$(reg_has "$run_key" "Haltix 95/98")" = 1 ] && echo "$run_key \"Haltix 95/98\""
    [ "$(reg_has "$policies_key" NoLogOff)" = 1 ] && echo "$policies_key NoLogOff"
    [ "$(reg_has "$policies_key" NoClose)" = 1 ] && echo "$policies_key NoClose"
    [ -n "$(listed_entry)" ] && echo "the entry in wine uninstaller --list"
}
# shellcheck disable=SC2317  # called through wine_poll
nothing_remains() { [ -z "$(what_remains)" ]; }

# remove NAME: removal through the entry, as Add/Remove Programs does it; then nothing may remain.
remove() {
    local name=$1
    wine_quiet uninstaller --remove Haltix95 </dev/null >/dev/null 2>&1
    # The uninstaller starts the UninstallString and does not wait for it.
    wine_poll 20 nothing_remains
    expect "$name: wine uninstaller --remove leaves nothing of it" "" "$(what_remains | paste -sd';' -)"
    expect "$name: the policies key itself stays, with the values that are not the program's" 0x0 \
        "$(reg_data "$policies_key" NoDrives)"
    expect "$name: the Start-menu item removed in setup.ini" "[haltix95] \"Haltix95\"" \
        "$(setup_ini_lines | tail -n 1)"
}

# The two commands: Windows' Install verb through the 16-bit setup library, and rundll32 with setupapi.
setupx_install() { wine_quiet rundll.exe setupx.dll,InstallHinfSection DefaultInstall 132 "$1"; }
setupapi_install() { wine_quiet rundll32.exe setupapi.dll,InstallHinfSection DefaultInstall 132 "$1"; }

# --- from the floppy by the Install verb, the program used, then again from the CD over it ---

clean_machine
name="floppy, Install verb"
setupx_install 'A:\HALTIX95.INF' </dev/null >/dev/null 2>&1
check_installed "$name" "$floppy"

exit_session_fresh || { fail "Wine desktop started" "no taskbar within 20 s"; finish; }
tray_area=160x20+640+580
icon_x=790 icon_y=590
wine_poll 5 tray_plain
wine_relay_include "Shell_NotifyIconA;MessageBoxA"
trace=$work/installed.trace
program_start "$trace" "$exe_win"
if [ -z "$main_window" ]; then
    fail "the installed program starts from $folder_win" "no window of class Haltix95"
else
    pass "the installed program starts from $folder_win"
    expect "it adds its tray icon" 00000000 \
        "$(program_calls "$trace" Shell_NotifyIconA | call_args | head -n 1 | cut -d, -f1)"
    if wine_poll 5 tray_shows_icon; then
        pass "its icon is drawn in the notification area (${differing%% *} pixels)"
    else
        fail "its icon is drawn in the notification area" "$differing pixels differ from the empty tray"
    fi

    # The settings dialog: save the settings, autorun, Log Off and Shut Down hidden.
    open_dialog Registry "C&hange Settings..."
    for control in 263 265 271 272; do click "$control"; done
    click 1
    box=$(drive wait-box 10000)
    expect "the settings dialog: saved, autorun and both policies" "Registry settings changed" "$(field text "$box")"
    drive press-box OK >/dev/null
    expect "the settings stored" 1 "$(key_exists "$settings_key")"
    expect "autorun ticked: the entry names the installed program" "$(realpath "$folder/Haltix95.exe")" \
        "$(realpath "$(wine_path -u "$(reg_data "$run_key" "Haltix 95/98")")" 2>/dev/null)"
    expect "Log Off and Shut Down hidden" '"NoLogOff"=hex(5):01,00,00,00|"NoClose"=hex(5):01,00,00,00' \
        "$(reg_export_line "$policies_key" NoLogOff)|$(reg_export_line "$policies_key" NoClose)"

    # The shortcut, on the desktop and in the Start menu folder.
    for choice in desktop "start menu"; do
        open_dialog Shortcut "&Options" "Create &Shortcut..."
        [ "$choice" = desktop ] || click 268
        click 1
        box=$(drive wait-box 10000)
        expect "the shortcut on the $choice" "Shortcut created" "$(field text "$box")"
        drive press-box OK >/dev/null
    done
    expect "Haltix.lnk on the desktop and in the Start menu folder of the Windows folder" "1 1" \
        "$([ -f "$windows/Desktop/Haltix.lnk" ] && echo 1) $([ -f "$windows/Start Menu/Haltix.lnk" ] && echo 1)"
fi
program_stop "the installed program"

# Installing again over it (rundll32 and setupapi, from the CD): an older copy's files are replaced,
# the settings stay.
name="CD over the installed copy, setupapi"
printf 'an older guide\r\n' >"$folder/README.TXT"
printf 'older' >>"$folder/Haltix95.exe"
settings_before=$(wine_quiet reg query "$settings_key" </dev/null 2>/dev/null | tr -d '\r')
setupapi_install 'D:\HALTIX95.INF' </dev/null >/dev/null 2>&1
check_installed "$name" "$cd_root"
expect "$name: the settings stay" "$settings_before" "$(wine_quiet reg query "$settings_key" </dev/null 2>/dev/null | tr -d '\r')"
expect "$name: autorun stays" 1 "$(reg_has "$run_key" "Haltix 95/98")"
remove "removal after use"

# --- the other medium and command each way, then removal ---

clean_machine
name="CD, AUTORUN.INF's command from the CD's root"
autorun=$(tr -d '\r' <"$cd_root/AUTORUN.INF" | sed -n 's/^open=//p')
expect "$name: AUTORUN.INF opens the Install verb's command" \
    'rundll.exe setupx.dll,InstallHinfSection DefaultInstall 132 .\HALTIX95.INF' "$autorun"
# shellcheck disable=SC2086  # the command's words, as the shell's autorun splits them
(cd "$cd_root" && wine_quiet $autorun </dev/null >/dev/null 2>&1)
check_installed "$name" "$cd_root"
remove "$name"

clean_machine
name="floppy, setupapi"
setupapi_install 'A:\HALTIX95.INF' </dev/null >/dev/null 2>&1
check_installed "$name" "$floppy"
remove "$name"

finish
