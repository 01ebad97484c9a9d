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
source "$(dirname "$0")/drive.sh"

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
start_program "$exe"

statement="select id, name from items order by id"
run_statement "$VOSTREL_TEST_SQLITE_DSN" anna sekret-e2e "$statement"
copy_until "grid" $grid_x $grid_y $'id\tname\n1\tfirst\n2\tsecond\n3\tthird'

# The editor's whole text replaced by typing.
type_statement() {
    click $editor_x $editor_y
    xdotool key ctrl+a Delete
    type_text "$1"
}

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
# its third entry, the save dialog with a file name typed, Return.
csv=$work/wynik.csv
xdotool key Menu
sleep 1
xdotool key Down Down Down Return
wait_window '^Zapisz jako' "no save dialog"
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

close_program
ini=$dir/Vostrel.INI
check_settings "$ini" "$VOSTREL_TEST_SQLITE_DSN" anna

# The password, read back by the core's Credential Manager code.
stored=$(stored_password "$reader" "Z:${ini}")
[ "$stored" = sekret-e2e ] || fail "the Credential Manager holds '$stored' for Z:$ini"
echo "password in the Credential Manager: OK"
