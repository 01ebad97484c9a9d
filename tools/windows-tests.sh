#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The core built for Windows with MinGW-w64 and its tests run under Wine.
# Called by the ctest entries of tests/windows (label windows) and by ./test:
#
#   windows-tests.sh prepare                  let this machine run 32-bit Wine (root)
#   windows-tests.sh build ARCH BUILD_DIR     cross-build the core and its tests (i686, x86_64)
#   windows-tests.sh start-prefix PREFIX      make the Wine prefix once, start its server
#   windows-tests.sh stop-prefix PREFIX       stop the prefix's server and its programs
#   windows-tests.sh run PREFIX EXE [ARGS]    run one test program under Wine
#   windows-tests.sh build-app ARCH QT BUILD_DIR   cross-build the program with Qt for Windows, and its zip
#   windows-tests.sh run-window ARCH PREFIX QT EXE  run the window tests under Wine (on an X display)
#   windows-tests.sh run-window-look LOOK ARCH PREFIX QT EXE  the same in dark mode (dark) or at N dpi (dpi=N)
set -euo pipefail
source "$(dirname "$0")/common.sh"

WINE_LOADER=/usr/lib/wine/wine64
WINE_SERVER=/usr/lib/wine/wineserver
WINE32_LOADER=/usr/lib/wine/wine

# Wine in a prefix of its own, quiet, without a display (the tests open no
# window) and without asking for Mono or Gecko.
wine_env() {
    export WINEPREFIX=$1 WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
    unset DISPLAY WAYLAND_DISPLAY
}

# Some virtual machines cannot run 32-bit Linux programs (no IA-32 mode for
# user programs), and 32-bit Windows programs need Wine's 32-bit half. There
# they run through qemu's user-mode emulator, registered for 32-bit x86 ELF
# files once per boot.
prepare() {
    [ -x "$WINE32_LOADER" ] || return 0
    "$WINE32_LOADER" --version >/dev/null 2>&1 && return 0
    local qemu=/usr/bin/qemu-i386-static
    if [ ! -x "$qemu" ]; then
        echo "32-bit programs cannot run here and $qemu is missing: the 32-bit Windows tests will fail" >&2
        return 0
    fi
    local binfmt=/proc/sys/fs/binfmt_misc
    [ -e "$binfmt/register" ] || as_root mount -t binfmt_misc binfmt_misc "$binfmt"
    if [ ! -e "$binfmt/vostrel-i386" ]; then
        local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
        local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
        printf ':vostrel-i386:M::%s:%s:%s:F\n' "$magic" "$mask" "$qemu" | as_root tee "$binfmt/register" >/dev/null
    fi
    "$WINE32_LOADER" --version >/dev/null
    echo "32-bit programs run through $qemu"
}

build() {
    local arch=$1 dir=$2
    cmake -S "$VOSTREL_ROOT/tests/windows/cross" -B "$dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$VOSTREL_ROOT/cmake/mingw-w64-$arch.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir"
}

# wineboot makes the prefix (several minutes when 32-bit Wine is emulated);
# it is kept for the next runs of the same build tree. The server then stays
# up for the whole test run instead of starting anew for every program.
start_prefix() {
    local prefix=$1
    prepare # the emulator's registration does not outlive a reboot
    wine_env "$prefix"
    if [ ! -e "$prefix/.vostrel-ready" ]; then
        rm -rf "$prefix"
        mkdir -p "$prefix"
        # wineboot returns when the prefix is made; the services it started
        # stay with the server.
        "$WINE_LOADER" wineboot --init >"$prefix.log" 2>&1 </dev/null || { cat "$prefix.log"; return 1; }
        if [ -x "$WINE32_LOADER" ] && [ ! -e "$prefix/drive_c/windows/syswow64/kernel32.dll" ]; then
            cat "$prefix.log"
            echo "wineboot did not set up the 32-bit part of $prefix" >&2
            return 1
        fi
        touch "$prefix/.vostrel-ready"
    fi
    # Already running after an earlier run that was cut short: that one serves.
    "$WINE_SERVER" --persistent >/dev/null 2>&1 </dev/null || true
}

stop_prefix() {
    wine_env "$1"
    "$WINE_SERVER" --kill >/dev/null 2>&1 || true
}

# The program's output goes through a file: programs Wine starts on the side
# (its services) would otherwise keep ctest's pipe open after the test ends.
run() {
    local prefix=$1 exe=$2
    shift 2
    wine_env "$prefix"
    # The prefix is a 64-bit Windows: a 32-bit test program runs under WOW64.
    export VOSTREL_TEST_WINDOWS_BITS=64
    local out rc=0
    out=$(mktemp "${TMPDIR:-/tmp}/vostrel-wine.XXXXXX")
    "$WINE_LOADER" "$exe" "$@" >"$out" 2>&1 </dev/null || rc=$?
    cat "$out"
    rm -f "$out"
    return $rc
}

# The whole project for Windows (ARCH i686 or x86_64) against the Qt in
# $2 (see cmake/mingw-w64-ARCH-qt.cmake): Vostrel.exe, the window tests as
# Windows programs, the zip CPack makes of the installed program, and the
# installer NSIS makes of the same files.
build_app() {
    local arch=$1 qt=$2 dir=$3
    cmake -S "$VOSTREL_ROOT" -B "$dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$VOSTREL_ROOT/cmake/mingw-w64-$arch-qt.cmake" -DVOSTREL_QT_MINGW="$qt" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DCMAKE_BUILD_TYPE=Release -DVOSTREL_BUILD_TESTS=OFF -DVOSTREL_BUILD_WINDOWS_WINDOW_TESTS=ON >/dev/null
    local targets=(Vostrel window_tests look_tests)
    # The pane "Obiekty" and the "Plan" page are tested in the 64-bit program alone.
    [ "$arch" = x86_64 ] && targets+=(navigator_tests plan_window_tests)
    cmake --build "$dir" -- "${targets[@]}"
    rm -rf "$dir/package"
    (cd "$dir" && cpack -G ZIP >/dev/null)
    cmake --build "$dir" --target installer >/dev/null
    ls "$dir"/package/*.zip "$dir"/package/*-setup.exe
}

# The window tests find Qt's DLLs and plugins in the toolchain and MinGW's
# runtime where Debian puts it, for the architecture of the test program.
# Qt Test writes to a file: with Wine's console its output would otherwise
# go to the debugger channel.
run_window() {
    local triplet=$1-w64-mingw32 prefix=$2 qt=$3 exe=$4
    shift 4
    local display=${DISPLAY:?run under xvfb-run}
    wine_env "$prefix"
    export DISPLAY=$display
    if [ $triplet = i686-w64-mingw32 ]; then
        export QEMU_CPU=Westmere
        # Under qemu the native (Vista) style's drawing kills the program at
        # its first paint; Qt's plain Windows style draws.
        [ -e /proc/sys/fs/binfmt_misc/vostrel-i386 ] && export QT_STYLE_OVERRIDE=windows
    fi
    export WINEPATH="Z:$qt/bin;Z:$(dirname "$($triplet-g++-posix -print-file-name=libstdc++-6.dll)");Z:/usr/$triplet/lib"
    export QT_PLUGIN_PATH="Z:$qt/plugins"
    local out rc=0
    out=$(mktemp "${TMPDIR:-/tmp}/vostrel-wine.XXXXXX")
    "$WINE_LOADER" "$exe" -o "Z:$out,txt" "$@" >/dev/null 2>&1 </dev/null || rc=$?
    cat "$out"
    rm -f "$out"
    return $rc
}

# The same on a desktop of another look, set in the prefix's registry for
# the run and set back after it: "dark", the apps' dark theme (where Windows
# 10 and 11 keep the choice), or "dpi=N", the screen's dots per inch (144 is
# 150 %). The registry is written on the run's display: the first program of
# a prefix starts Wine's desktop, on the display it has, and the window
# shares that desktop.
run_window_look() {
    local look=$1 prefix=$3 display=${DISPLAY:?run under xvfb-run}
    shift
    local key value on off
    case $look in
        dark) key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
              value=AppsUseLightTheme on=0 off=1 ;;
        dpi=*) key='HKCU\Control Panel\Desktop' value=LogPixels on=${look#dpi=} off=96 ;;
        *) echo "no such look: $look" >&2; return 2 ;;
    esac
    set_look() {
        (wine_env "$prefix" && export DISPLAY=$display &&
            "$WINE_LOADER" reg add "$key" /v $value /t REG_DWORD /d "$1" /f >/dev/null 2>&1)
    }
    # The prefix's server keeps the desktop it made for the programs before,
    # measured on their screen: a window test's smaller screen left the
    # look's window narrowed to it. A server of its own for the look's run,
    # and a fresh one again for the tests after it.
    restart_server() {
        (wine_env "$prefix" && "$WINE_SERVER" --kill >/dev/null 2>&1; "$WINE_SERVER" --wait >/dev/null 2>&1
         export DISPLAY=$display && "$WINE_SERVER" --persistent >/dev/null 2>&1 </dev/null) || true
    }
    # Set back also when the run is stopped (ctest's time limit).
    trap 'set_look $off' INT TERM
    restart_server
    set_look $on
    local rc=0
    (run_window "$@") || rc=$?
    trap - INT TERM
    set_look $off
    restart_server
    return $rc
}

case ${1:-} in
    prepare) prepare ;;
    build) build "$2" "$3" ;;
    start-prefix) start_prefix "$2" ;;
    stop-prefix) stop_prefix "$2" ;;
    run) shift; run "$@" ;;
    build-app) build_app "$2" "$3" "$4" ;;
    run-window) shift; run_window "$@" ;;
    run-window-look) shift; run_window_look "$@" ;;
    *) sed -n '3,13p' "$0" >&2; exit 2 ;;
esac
