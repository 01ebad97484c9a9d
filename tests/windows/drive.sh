# SPDX-License-Identifier: GPL-3.0-or-later
# Driving the Windows program under Wine on an X display as a person does:
# start it and wait for its window, click at places of its client area,
# type, read the focused control through the clipboard, close it. Sourced
# by end_to_end.sh and installer_round.sh, which set work (a folder of
# their own) and log (where Wine's output goes) before.

pid=
window=
drive_finish() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap drive_finish EXIT

fail() {
    echo "FAIL: $*" >&2
    # What the screen showed, for whoever reads the failure.
    local shot=${TMPDIR:-/tmp}/vostrel-e2e-failure.png
    xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null | pnmtopng >"$shot" 2>/dev/null && echo "screen: $shot" >&2
    echo "--- Wine's output" >&2
    grep -v "qemu-i386-static: warning" "$log" | tail -n 40 >&2 || true
    exit 1
}

# start_program EXE: Vostrel.exe under Wine in WINEPREFIX; pid and window
# are its process and main window, once Wine has started it (a minute or
# more when the 32-bit program is emulated).
start_program() {
    # qemu announces AVX2 it cannot carry out, and Qt's drawing would pick it.
    export QEMU_CPU=Westmere
    # Under qemu the native (Vista) style's drawing kills the program at its
    # first paint; Qt's plain Windows style draws.
    [ -e /proc/sys/fs/binfmt_misc/vostrel-i386 ] && export QT_STYLE_OVERRIDE=windows
    /usr/lib/wine/wine64 "$1" >"$log" 2>&1 </dev/null &
    pid=$!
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
}

# Positions in the window's client area (the layout the window tests check).
grid_x=30 grid_y=310 # a cell of the grid (page Dane)
editor_x=400 editor_y=150
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1 2>/dev/null || fail "the window is gone"
    sleep 1
}
type_text() { xdotool type --delay 50 "$1"; sleep 1; }
# Into the save dialog's file name the text is pasted: characters typed
# while the name's completer lists a folder of Z: under Wine were lost.
paste_text() {
    printf %s "$1" | xclip -selection clipboard
    xdotool key ctrl+v
    sleep 1
}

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

# run_statement ALIAS USER PASSWORD STATEMENT: the connection fields and
# the statement typed over what they held (the program fills them in from
# its settings and the stored password), F9.
run_statement() {
    click $editor_x $editor_y
    type_text "$4"
    click 190 34 # User
    xdotool key ctrl+a
    type_text "$2"
    click 320 34 # Password
    xdotool key ctrl+a
    type_text "$3"
    # The alias last: typing it opens the alias list's drop-down of matching
    # data sources, which takes the next click (or Esc) to close it; the
    # second click reaches the editor, where F9 starts the run.
    click 60 34 # Alias
    xdotool key ctrl+a
    type_text "$1"
    xdotool key Escape
    sleep 1
    click $editor_x $editor_y
    click $editor_x $editor_y
    xdotool key F9
}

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

# Close with Alt+F4 on the main window; the settings are written on the way out.
close_program() {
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
}

# check_settings INI ALIAS USER: the settings file as the program writes it
# with the profile functions: a section line and key lines ending in CR LF,
# in UTF-16 with its byte-order mark, and nothing else (no password).
check_settings() {
    local ini=$1 text
    [ -f "$ini" ] || fail "no $(basename "$ini") beside Vostrel.exe: $(ls "$(dirname "$ini")")"
    echo "$(basename "$ini"): $(od -c "$ini" | head -n 3)"
    [ "$(head -c 2 "$ini" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "$ini is not UTF-16"
    text=$(tail -c +3 "$ini" | iconv -f UTF-16LE -t UTF-8; echo .)
    [ "$text" = $'[Settings]\r\nAlias='"$2"$'\r\nUser='"$3"$'\r\n.' ] || fail "$ini is not as expected"
}

# stored_password READER SETTINGS_PATH: the password the Credential Manager
# holds for the program whose settings file is SETTINGS_PATH (its Windows
# path as Qt gives it, with forward slashes), read back by the core's own
# code (the 64-bit stored_password.exe).
stored_password() {
    WINEDEBUG=-all /usr/lib/wine/wine64 "$1" "$2" 2>/dev/null | tr -d '\r'
}
