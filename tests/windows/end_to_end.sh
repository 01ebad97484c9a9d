#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program from its zip, as a user runs it, under Wine on an X
# display of its own (xvfb-run): type the alias of the SQLite test data
# source, a user and a password, a statement, F9; read the grid and the
# history through the clipboard; Ctrl+Enter on the statement at the caret;
# a column completed after a table's alias; Ctrl+End to the last row of a
# long result; the result saved as CSV through the save dialog; a value of
# each kind saved as an Excel workbook and read back by openpyxl; the chart
# page drawing a result; a runaway statement stopped with Esc; press ODBC;
# close. Then the settings file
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
# The shell's start of odbcad32.exe is logged by the process channel, the
# DLLs the program loads by the loaddll one.
export WINEDEBUG=-all,trace+process,trace+loaddll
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
paste_text "Z:${csv//\//\\}"
xdotool key Return
for _ in $(seq 1 30); do
    [ -f "$csv" ] && break
    sleep 1
done
[ -f "$csv" ] || fail "no $csv after the save dialog"
[ "$(cat "$csv"; echo .)" = "$(printf 'n\r\n'; printf '%s\r\n' $(seq 1 2500); echo .)" ] || fail "$csv is not the whole result: $(head -c 200 "$csv")"
echo "CSV: OK"

# A value of each kind saved as an Excel workbook: the file type chosen by
# its first letter (Tab goes from the name to the types; the workbook's is
# the one type with an S), the name given without an extension, which the
# type gives. Read back on Linux by openpyxl (format_cells.py): each cell's
# type and value; the empty text and NULL are empty cells (their row first:
# a row of empty cells after the last value would not be in the sheet at
# all), the timestamp's milliseconds are beyond what the reader prints.
type_statement "select c_varchar, c_int, c_dec, c_double, c_date, c_ts from kinds order by c_int is not null"
xdotool key F9
copy_until "the kinds" $grid_x $grid_y $'c_varchar\nZażółć gęślą jaźń' "ctrl+Home Down"
xlsx=$work/rodzaje.xlsx
xdotool key Menu
sleep 1
xdotool key Down Down Down Return
wait_window '^Zapisz jako' "no save dialog"
sleep 2
base=${xlsx%.xlsx}
paste_text "Z:${base//\//\\}"
xdotool key Tab
sleep 1
type_text S
xdotool key Return
for _ in $(seq 1 30); do
    [ -f "$xlsx" ] && break
    sleep 1
done
[ -f "$xlsx" ] || fail "no $xlsx after the save dialog: $(ls "$work")"
cells() {
    local line='' cell
    for cell in "$@"; do
        case $cell in
            N) line+=" N" ;;
            *) line+=" ${cell%%:*}:$(printf '%s' "${cell#*:}" | od -An -tx1 | tr -d ' \n')" ;;
        esac
    done
    echo "${line# }"
}
expected="sheet $(printf Arkusz1 | od -An -tx1 | tr -d ' \n') A2
$(cells S:c_varchar S:c_int S:c_dec S:c_double S:c_date S:c_ts)
$(cells N N N N N N)
$(cells 'S:Zażółć gęślą jaźń' F:2147483647 F:12345678.91 F:2.25 'T:2024-02-29 00:00:00' 'T:2024-02-29 13:45:01')"
got=$(/usr/bin/python3 "$(dirname "$0")/../support/format_cells.py" xlsx "$xlsx") || fail "openpyxl cannot read $xlsx"
[ "$got" = "$expected" ] || fail "$xlsx holds
$got
not
$expected"
echo "Excel workbook: OK"

# "Pokaż wykres" from the grid's menu: the module of the charts and Qt
# Charts are loaded from the program's folder (Wine's log of the DLLs it
# loads) and the page draws the result: the chart's first series is in the
# blue of Qt Charts' light theme.
xdotool key Menu
sleep 1
xdotool key Down Down Down Down Down Return
sleep 3
for dll in vostrel_chart.dll Qt6Charts.dll; do
    grep -Fq "Loaded L\"Z:${dir//\//\\\\}\\\\$dll\"" "$log" || fail "$dll was not loaded from the program's folder"
done
blue=$(xwd -silent -id "$window" | xwdtopnm 2>/dev/null | /usr/bin/python3 -c '
import re, sys
data = sys.stdin.buffer.read()
pixels = data[re.match(rb"P6\s+\d+\s+\d+\s+\d+\s", data).end():]
print(sum(1 for i in range(0, len(pixels) - 2, 3)
          if abs(pixels[i] - 0x20) < 16 and abs(pixels[i + 1] - 0x9f) < 16 and abs(pixels[i + 2] - 0xdf) < 16))')
[ "$blue" -gt 1000 ] || fail "the chart page shows no chart ($blue pixels of the series' blue)"
echo "chart: OK ($blue pixels of its series)"
click 25 508 # the tab Dane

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
