#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer under Wine as a user meets it, on an X display of
# its own (xvfb-run): installed silently (/S) for the current user, the
# files those of the zip, the Start menu shortcut and the entry in the
# user's list of installed programs; the shortcut's target started, a
# statement run through Wine's odbc32 and the window closed, which writes
# Vostrel.INI beside the program and the password into the Credential
# Manager; installed again over it, the INI kept; uninstalled silently, the
# program, the shortcut and the entry gone, the INI and the password kept.
# The 64-bit installer, started on a 32-bit Windows, says so and stops.
#
#   installer_round.sh PREFIX SETUP.exe ZIP PASSWORD_READER
#
# PASSWORD_READER is the 64-bit stored_password.exe of the core's Windows
# build (see end_to_end.sh). Where 32-bit Windows programs run through qemu,
# every start of the installers (32-bit programs) takes a minute or more and
# the 32-bit program cannot draw its window (tests/windows/CMakeLists.txt):
# there the round is leaner. The 32-bit round leaves out the program's run,
# putting a settings file in its place, and the install again (the 64-bit
# round makes it with the same script); both uninstall in place (_?=), which
# saves the uninstaller's second start from a copy of itself.
set -euo pipefail
prefix=$1 setup=$2 zip=$3 reader=$4
: "${VOSTREL_TEST_SQLITE_DSN:?run through ./test}"

work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-setup.XXXXXX")
log=$work/wine.log
source "$(dirname "$0")/drive.sh"

emulated=
[ -e /proc/sys/fs/binfmt_misc/vostrel-i386 ] && emulated=1

# Wine's menu builder would copy the shortcut into this machine's own menus.
export WINEPREFIX=$prefix WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine() { /usr/lib/wine/wine64 "$@" 2>/dev/null </dev/null | tr -d '\r'; }
unix_path() { wine winepath.exe -u "$1"; }
step() { echo "== $* ($SECONDS s)"; }

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vostrel'
dir_win="$(wine cmd.exe /c echo %LOCALAPPDATA%)\\Programs\\Vostrel"
lnk_win="$(wine cmd.exe /c echo %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs\\Vostrel.lnk"
dir=$(unix_path "$dir_win")
lnk=$(unix_path "$lnk_win")
dir=${dir%/}
ini=$dir/Vostrel.INI
# Qt names the program, and the password's entry, by its settings file's
# Windows path with forward slashes.
settings_path="${dir_win//\\//}/Vostrel.INI"
# A new one each round: the entry outlives the files of an earlier round.
password=sekret-$RANDOM$RANDOM

# What a round cut short may have left.
rm -rf "$dir" "$lnk"
wine reg.exe delete "$key" /f >/dev/null || true

install() {
    /usr/lib/wine/wine64 "$setup" /S >"$log" 2>&1 </dev/null || fail "the installer ended with status $?"
}

# The 64-bit installer on a 32-bit Windows (a 32-bit prefix of its own, kept
# beside the other): its message, closed with Return, and no install.
if [[ $setup = *-win64-setup.exe ]]; then
    step "the 64-bit installer on a 32-bit Windows"
    if [ -n "$emulated" ]; then
        echo "left out where 32-bit Wine runs through qemu: a 32-bit prefix takes minutes to make there"
    else
        (
            export WINEPREFIX=$prefix-win32 WINEARCH=win32
            if [ ! -e "$WINEPREFIX/.vostrel-ready" ]; then
                rm -rf "$WINEPREFIX"
                /usr/lib/wine/wine wineboot --init >"$log" 2>&1 </dev/null || fail "no 32-bit prefix"
                touch "$WINEPREFIX/.vostrel-ready"
            fi
            programs=("$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs)
            rm -rf "${programs[@]/%//Vostrel}"
            /usr/lib/wine/wine "$setup" >"$log" 2>&1 </dev/null &
            pid=$!
            wait_window '^Instalator Vostrel$' "no message from the 64-bit installer on a 32-bit Windows"
            sleep 1
            xdotool key --window "$found" Return 2>/dev/null
            rc=0
            wait $pid || rc=$?
            pid=
            [ $rc = 2 ] || fail "the 64-bit installer ended with status $rc on a 32-bit Windows"
            [ -z "$(find "$WINEPREFIX/drive_c/users" -iname 'vostrel*')" ] ||
                fail "the 64-bit installer installed on a 32-bit Windows"
            /usr/lib/wine/wineserver --kill
            echo "refused"
        )
    fi
fi

step "install with /S"
install
installed=$(cd "$dir" && find . -type f ! -name uninstall.exe | sed 's|^\./||' | sort)
shipped=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
[ "$installed" = "$shipped" ] || fail "the installed files are not the zip's: $(diff <(echo "$shipped") <(echo "$installed"))"
[ -f "$dir/uninstall.exe" ] || fail "no uninstall.exe in $dir"
echo "$(wc -l <<<"$installed") files and uninstall.exe in $dir_win"

entry=$(wine reg.exe query "$key")
echo "$entry"
value() { sed -n "s/^ *$1 *REG_[A-Z_]* *//p" <<<"$entry"; }
[ "$(value DisplayName)" = Vostrel ] || fail "DisplayName"
[ "$(value DisplayVersion)" = 1.0.0.0 ] || fail "DisplayVersion"
[ -n "$(value Publisher)" ] || fail "no Publisher"
[ "$(value InstallLocation)" = "$dir_win" ] || fail "InstallLocation"
[ "$(value UninstallString)" = "\"$dir_win\\uninstall.exe\"" ] || fail "UninstallString"
[ "$(value QuietUninstallString)" = "\"$dir_win\\uninstall.exe\" /S" ] || fail "QuietUninstallString"
# The size in KB the list of programs shows: the installed folder's, within a tenth.
size=$(($(value EstimatedSize))) real_size=$(du -sk "$dir" | cut -f1)
[ $((size * 10)) -ge $((real_size * 9)) ] && [ $((size * 10)) -le $((real_size * 11)) ] ||
    fail "EstimatedSize $size KB, the folder $real_size KB"

step "the shortcut's target"
[ -f "$lnk" ] || fail "no shortcut $lnk_win"
{ read -r target; read -r start_in; } < <(python3 "$(dirname "$0")/lnk_target.py" "$lnk")
echo "$lnk_win -> $target (in $start_in)"
[ "$target" = "$dir_win\\Vostrel.exe" ] || fail "the shortcut starts $target"
[ "$start_in" = "$dir_win" ] || fail "the shortcut starts in $start_in"
if [[ $setup = *-win32-setup.exe && -n $emulated ]]; then
    echo "the 32-bit program is not run under qemu: a settings file stands in for the one it writes"
    printf '[Settings]\r\nAlias=%s\r\nUser=anna\r\n' "$VOSTREL_TEST_SQLITE_DSN" | iconv -f UTF-8 -t UTF-16LE |
        { printf '\xff\xfe'; cat; } >"$ini"
    password=
else
    # Started by its Windows path, as the shortcut starts it: the program
    # names its settings file, and the password's entry, by that path.
    start_program "$target"
    run_statement "$VOSTREL_TEST_SQLITE_DSN" anna "$password" "select name from items where id = 2"
    copy_until "the statement through odbc32" $grid_x $grid_y $'name\nsecond'
    close_program
    [ "$(stored_password "$reader" "$settings_path")" = "$password" ] ||
        fail "the Credential Manager holds no password for $settings_path"
fi
check_settings "$ini" "$VOSTREL_TEST_SQLITE_DSN" anna
settings=$(od -An -tx1 "$ini")

step "install again over it"
if [[ $setup = *-win32-setup.exe && -n $emulated ]]; then
    echo "left out under qemu: the 64-bit round installs again with the same script"
else
    install
    [ "$(od -An -tx1 "$ini")" = "$settings" ] || fail "installing again changed Vostrel.INI"
    [ -f "$dir/Vostrel.exe" ] && [ -f "$lnk" ] || fail "installing again lost the program or its shortcut"
    echo "Vostrel.INI kept"
fi

step "uninstall with /S"
expected_left=Vostrel.INI
if [ -n "$emulated" ]; then
    # In place the uninstaller cannot remove itself: that one is left.
    wine "$dir/uninstall.exe" /S "_?=$dir_win" >/dev/null || fail "the uninstaller ended with status $?"
    expected_left=$'Vostrel.INI\nuninstall.exe'
else
    # As the list of programs runs it: the uninstaller copies itself to the
    # temporary folder and returns at once; the copy removes the program.
    wine "$dir/uninstall.exe" /S >/dev/null || fail "the uninstaller ended with status $?"
    for _ in $(seq 1 120); do
        [ -e "$dir/uninstall.exe" ] || [ -e "$lnk" ] || wine reg.exe query "$key" >/dev/null || break
        sleep 1
    done
fi
left=$(cd "$dir" && find . -mindepth 1 | sed 's|^\./||' | sort)
[ "$left" = "$expected_left" ] || fail "the uninstaller left $(tr '\n' ' ' <<<"$left") in $dir_win"
[ ! -e "$lnk" ] || fail "the shortcut is still there"
! wine reg.exe query "$key" >/dev/null || fail "the uninstall entry is still there"
[ "$(od -An -tx1 "$ini")" = "$settings" ] || fail "the uninstaller changed Vostrel.INI"
if [ -n "$password" ]; then
    [ "$(stored_password "$reader" "$settings_path")" = "$password" ] ||
        fail "the uninstaller took the password from the Credential Manager"
    echo "the password stays in the Credential Manager"
fi
echo "the program, the shortcut and the entry are gone; Vostrel.INI stays"
rm -rf "$dir"
echo "ok ($SECONDS s)"
