#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program from its zip, as a user runs it, under Wine on an X
# display of its own (xvfb-run): type the alias of the SQLite test data
# source, a user and a password, a statement, F9; read the grid and the
# history through the clipboard; Ctrl+Enter on the statement at the caret;
# a column completed after a table's alias; Ctrl+End to the last row of a
# long result; the result saved as CSV through the save dialog; a runaway
# statement stopped with Esc; press ODBC; close. Then the settings file
# beside Vostrel.exe, the password in Wine's Credential Manager and the
# administrator that the ODBC button started. The zip's name tells its
# bitness: -win32 runs under WOW64, -win64 natively.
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
    # What the screen showed, for whoever reads the failure.
    local shot=${TMPDIR:-/tmp}/vostrel-e2e-failure.png
    xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$shot" 2>/dev/null && echo "screen: $shot" >&2
    echo "--- Wine's output" >&2
    grep -v "qemu-i386-static: warning" "$log" | tail -n 40 >&2 || true
    exit 1
}

case $zip in
    *-win64.zip) odbcad32='system32\\\\odbcad32.exe' ;;
    # A 32-bit program on a 64-bit Windows: the 32-bit administrator.
    *) odbcad32='syswow64\\\\odbcad32.exe' ;;
esac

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

# wait_window TITLE_PATTERN FAILURE: found is the window, within 30 s.
found=
wait_window() {
    for _ in $(seq 1 30); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [ -n "$found" ] && return 0
        sleep 1
    done
    fail "$2"
}

grid_x=30 grid_y=310 # a cell of the grid (page Dane)
editor_x=400 editor_y=150
statement="select id, name from items order by id"
click 400 150 # the editor
type_text "$statement"
click 190 34 # User
type_text anna
click 320 34 # Password
type_text sekret-e2e
# The alias last: typing it opens the alias list's drop-down of matching
# data sources, which takes the next click (or Esc) to close it; the second
# click reaches the editor, where F9 starts the run.
click 60 34 # Alias
type_text "$VOSTREL_TEST_SQLITE_DSN"
xdotool key Escape
sleep 1
click $editor_x $editor_y
click $editor_x $editor_y
xdotool key F9

# The text of the focused control through the clipboard, retried until it
# is what is expected (a run or a fetch may still be under way).
copied() { xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true; }
# copy_until WHAT X Y EXPECTED [KEYS]: click at X,Y, select all (or press
# KEYS), copy; up to 60 tries.
got=
copy_until() {
    local what=$1 x=$2 y=$3 expected=$4 keys=${5:-ctrl+a}
    for _ in $(seq 1 60); do
        click "$x" "$y"
        xdotool key $keys ctrl+c
        sleep 1
        got=$(copied)
        [ "${got%$'\n'}" = "$expected" ] && { echo "$what: OK"; return 0; }
    done
    fail "$what: '$got', not '$expected'"
}
# The editor's whole text replaced by typing.
type_statement() {
    click $editor_x $editor_y
    xdotool key ctrl+a Delete
    type_text "$1"
}

copy_until "grid" $grid_x $grid_y $'id\tname\n1\tfirst\n2\tsecond\n3\tthird'

# The history: its tab at the bottom (the grid keeps Ctrl+Tab to itself),
# then back to Dane.
history() {
    click 150 508 # the tab Historia
    click 300 380
    xdotool key ctrl+a ctrl+c
    sleep 1
    got=$(copied)
    click 25 508 # the tab Dane
}
history
echo "history: $got"
# A run's entry: the time and how long it took, then the statement.
grep -Eq '^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\] [0-9]+ ?ms' <<<"$got" || fail "no time line in Historia"
grep -Fxq "$statement" <<<"$got" || fail "no history line for the statement"

if [ -n "$screenshot" ]; then
    click $grid_x $grid_y
    sleep 2
    xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$screenshot"
fi

# Ctrl+Enter runs the statement at the caret, the second of two.
click $editor_x $editor_y
xdotool key ctrl+End
type_text "; select name from items where id = 2"
xdotool key ctrl+Return
copy_until "Ctrl+Enter" $grid_x $grid_y $'name\nsecond'

# Completion after an alias: the columns of the aliased table, taken with Return.
type_statement "select  from items i"
xdotool key Home
for _ in 1 2 3 4 5 6 7; do xdotool key Right; done
type_text "i."
sleep 2 # the columns are read on the connection's thread
type_text "na"
xdotool key Return
sleep 1
xdotool key F9
copy_until "completion" $grid_x $grid_y $'name\nfirst\nsecond\nthird'
copy_until "the completed statement" $editor_x $editor_y "select i.name from items i"

# Ctrl+End: the last row of a result longer than the first block of rows.
type_statement "with recursive r(n) as (select 1 union all select n + 1 from r where n < 2500) select n from r"
xdotool key F9
sleep 2
# Ctrl+End moves the current cell and leaves the selection where it was (as
# Ctrl with any move does): Up and Down then select the last row for Ctrl+C.
click $grid_x $grid_y
for _ in $(seq 1 30); do
    xdotool key ctrl+End
    sleep 2
    xdotool key Up Down ctrl+c
    sleep 1
    got=$(copied)
    [ "${got%$'\n'}" = $'n\n2500' ] && break
done
[ "${got%$'\n'}" = $'n\n2500' ] || fail "Ctrl+End reached '$got', not the row 2500"
echo "Ctrl+End: OK"

# The whole result saved as CSV: the grid's context menu (the menu key),
# its second entry, the save dialog with a file name typed, Return.
csv=$work/wynik.csv
xdotool key Menu
sleep 1
xdotool key Down Down Return
wait_window '^Zapisz jako CSV' "no save dialog"
sleep 2
type_text "Z:${csv//\//\\}"
xdotool key Return
for _ in $(seq 1 30); do
    [ -f "$csv" ] && break
    sleep 1
done
[ -f "$csv" ] || fail "no $csv after the save dialog"
[ "$(cat "$csv"; echo .)" = "$(printf 'n\r\n'; printf '%s\r\n' $(seq 1 2500); echo .)" ] || fail "$csv is not the whole result: $(head -c 200 "$csv")"
echo "CSV: OK"

# A runaway statement, stopped with Esc on the progress window: the error
# box with the driver's message, then the failure line in Historia.
type_statement "with recursive r(n) as (select 1 union all select n + 1 from r) select count(*) from r"
xdotool key F9
sleep 3 # the progress window is up after 0.4 s
xdotool key Escape
wait_window '^Error$' "no error box after Esc"
box=$found
sleep 1
xdotool key --window "$box" ctrl+c
sleep 1
echo "error box: $(copied | tr '\n' ' ')"
copied | grep -q 'interrupted' || fail "the error box does not say interrupted"
xdotool key Return
sleep 2
history
grep -Eq "^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\] .*interrupted" <<<"$got" || fail "no failure line in Historia: $got"
echo "Esc: OK"

# ODBC: the administrator of the program's own bitness.
click 588 34
for _ in $(seq 1 60); do
    grep -qi "$odbcad32" "$log" && break
    sleep 1
done
grep -i 'odbcad32' "$log" | head -n 3
grep -qi "$odbcad32" "$log" || fail "the ODBC button started no $odbcad32"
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
echo "Vostrel.INI: $(od -c "$ini" | head -n 3)"
# The profile functions' format: a section line and key lines ending in CR
# LF, in UTF-16 with its byte-order mark, as the program makes the file.
[ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "Vostrel.INI is not UTF-16"
expected_ini=$'[Settings]\r\nAlias='"$VOSTREL_TEST_SQLITE_DSN"$'\r\nUser=anna\r\n'
ini_text=$(tail -c +3 "$ini" | iconv -f UTF-16LE -t UTF-8; echo .)
[ "$ini_text" = "$expected_ini." ] || fail "Vostrel.INI is not as expected"
grep -q sekret <<<"$ini_text" && fail "the password is in Vostrel.INI"

# The password, read back by the core's Credential Manager code. Qt names
# the program by a path with forward slashes; its settings file likewise.
winpath="Z:${ini}"
stored=$(WINEDEBUG=-all /usr/lib/wine/wine64 "$reader" "$winpath" 2>/dev/null | tr -d '\r')
[ "$stored" = sekret-e2e ] || fail "the Credential Manager holds '$stored' for $winpath"
echo "password in the Credential Manager: OK"
