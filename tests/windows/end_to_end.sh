#!/usr/bin/env bash
# The Windows program from its zip, as a user runs it, under Wine on an X
# display of its own (xvfb-run): type the alias of the SQLite test data
# source, a user and a password, a statement, F9; read the grid and the
# history through the clipboard; press ODBC; close. Then the settings file
# beside Vostrel.exe, the password in Wine's Credential Manager and the
# administrator that the ODBC button started.
#
#   end_to_end.sh PREFIX ZIP PASSWORD_READER [SCREENSHOT.png]
#
# PASSWORD_READER is the 64-bit stored_password.exe of the core's Windows
# build: the same Credential Manager code as the program, read back in the
# same prefix. Run through xvfb-run by the ctest entry.
set -euo pipefail
prefix=$1 zip=$2 reader=$3 screenshot=${4:-}
: "${VOSTREL_TEST_SQLITE_DSN:?run through ./test}"

work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e.XXXXXX")
log=$work/wine.log
pid=
finish() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- Wine's output" >&2
    grep -v "qemu-i386-static: warning" "$log" | tail -n 40 >&2 || true
    exit 1
}

(cd "$work" && unzip -q "$zip")
exe=$(ls "$work"/*/Vostrel.exe)
dir=$(dirname "$exe")

export WINEPREFIX=$prefix WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
# The shell's start of odbcad32.exe is logged by the process channel.
export WINEDEBUG=-all,trace+process
# qemu announces AVX2 it cannot carry out, and Qt's drawing would pick it.
export QEMU_CPU=Westmere
# Under qemu the native (Vista) style's drawing kills the program at its
# first paint; Qt's plain Windows style draws.
[ -e /proc/sys/fs/binfmt_misc/vostrel-i386 ] && export QT_STYLE_OVERRIDE=windows
/usr/lib/wine/wine64 "$exe" >"$log" 2>&1 </dev/null &
pid=$!

# The window, once Wine has started the emulated 32-bit program (a minute or more).
window=
for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || fail "Vostrel.exe ended before its window appeared"
    window=$(xdotool search --onlyvisible --name '^Vostrel' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    sleep 1
done
[ -n "$window" ] || fail "no Vostrel window after 300 s"
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"
sleep 5 # the first paint

# Positions in the window's client area (the layout the window tests check).
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1 2>/dev/null || fail "the window is gone"
    sleep 1
}
type_text() { xdotool type --delay 50 "$1"; sleep 1; }

statement="select id, name from items order by id"
click 400 150 # the editor
type_text "$statement"
click 60 34 # Alias
type_text "$VOSTREL_TEST_SQLITE_DSN"
click 190 34 # User
type_text anna
click 320 34 # Password
type_text sekret-e2e
xdotool key F9

# The grid, copied with its header line: retried until the run has shown it.
copied() { xclip -o -selection clipboard 2>/dev/null || true; }
expected_grid=$'id\tname\n1\tfirst\n2\tsecond\n3\tthird'
grid=
for _ in $(seq 1 60); do
    click 30 310 # a cell of the grid (page Dane)
    xdotool key ctrl+a ctrl+c
    sleep 2
    grid=$(copied | tr -d '\r')
    [ "${grid%$'\n'}" = "$expected_grid" ] && break
done
[ "${grid%$'\n'}" = "$expected_grid" ] || fail "the grid held '$grid', not '$expected_grid'"
echo "grid: OK"

# The history: Ctrl+Tab twice from the grid reaches Historia.
xdotool key ctrl+Tab ctrl+Tab
sleep 2
click 300 380
xdotool key ctrl+a ctrl+c
sleep 2
history=$(copied | tr -d '\r')
echo "history: $history"
grep -Eq "^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\] .*$statement" <<<"$history" || fail "no history line for the statement"

if [ -n "$screenshot" ]; then
    xdotool key ctrl+shift+Tab ctrl+shift+Tab
    sleep 3
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$screenshot"
fi

# ODBC: the 32-bit administrator of a 64-bit Windows.
click 588 34
for _ in $(seq 1 60); do
    grep -qi 'syswow64\\\\odbcad32.exe' "$log" && break
    sleep 1
done
grep -i 'odbcad32' "$log" | head -n 3
grep -qi 'syswow64\\\\odbcad32.exe' "$log" || fail "the ODBC button started no SysWOW64\\odbcad32.exe"
echo "ODBC button: OK"

# Close with Alt+F4 on the main window; the settings are written on the way out.
for second in $(seq 1 120); do
    kill -0 "$pid" 2>/dev/null || break
    if [ $((second % 20)) = 1 ]; then
        click 700 34 # the panel, away from every control
        xdotool key alt+F4
    fi
    sleep 1
done
kill -0 "$pid" 2>/dev/null && fail "Vostrel.exe still runs 120 s after Alt+F4"
wait "$pid" || fail "Vostrel.exe ended with status $?"
pid=

ini=$dir/Vostrel.INI
[ -f "$ini" ] || fail "no Vostrel.INI beside Vostrel.exe: $(ls "$dir")"
echo "Vostrel.INI: $(od -c "$ini" | head -n 5)"
# The profile functions' format: a section line and key lines ending in CR LF.
expected_ini=$'[Settings]\r\nAlias='"$VOSTREL_TEST_SQLITE_DSN"$'\r\nUser=anna\r\n'
[ "$(cat "$ini"; echo .)" = "$expected_ini." ] || fail "Vostrel.INI is not as expected"
grep -q sekret "$ini" && fail "the password is in Vostrel.INI"

# The password, read back by the core's Credential Manager code. Qt names
# the program by a path with forward slashes; its settings file likewise.
winpath="Z:${ini}"
stored=$(WINEDEBUG=-all /usr/lib/wine/wine64 "$reader" "$winpath" 2>/dev/null | tr -d '\r')
[ "$stored" = sekret-e2e ] || fail "the Credential Manager holds '$stored' for $winpath"
echo "password in the Credential Manager: OK"
