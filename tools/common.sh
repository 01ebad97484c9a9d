# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by ./run and ./test: install what is missing, build, make the demo data.
# Sourced, not run.

VOSTREL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${VOSTREL_BUILD_DIR:-$VOSTREL_ROOT/build}

# Debian packages the build, the demo and the tests need.
VOSTREL_PACKAGES=(
    cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config
    unixodbc unixodbc-dev odbc-postgresql libsqliteodbc sqlite3 libsqlite3-dev libicu-dev
    postgresql
    mariadb-server-core mariadb-client-core odbc-mariadb
    qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev libgl-dev libqt6sql6-odbc qt6-qpa-plugins
    libsecret-1-dev libsecret-tools gnome-keyring dbus dbus-x11 at-spi2-core python3-gi gir1.2-atspi-2.0
    libgtest-dev libgmock-dev libbenchmark-dev python3 libmimalloc-dev nlohmann-json3-dev
    xvfb xauth fonts-dejavu-core fonts-liberation qt6-gtk-platformtheme
    dpkg-dev lintian desktop-file-utils appstream python3-xlib
    # The formats a result is saved in, and the readers that check them.
    libxlsxwriter-dev python3-openpyxl python3-markdown
    # The chart page, and its SVG files.
    qt6-charts-dev libqt6opengl6-dev qt6-svg-dev
)

# What ./test adds for the core's Windows build and its tests under Wine:
# MinGW-w64, 64- and 32-bit Wine, qemu for machines that cannot run 32-bit
# Linux programs themselves, and GoogleTest's sources to build for Windows.
VOSTREL_WINDOWS_PACKAGES=(
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
    wine wine64 wine32:i386 qemu-user-static googletest
    # The Windows program under Wine: Wine's 32-bit odbc32 hands its calls
    # to the 32-bit unixODBC and driver; the end-to-end run types and reads
    # through xdotool and the clipboard; the zip is read with pefile.
    libodbc2:i386 libodbcinst2:i386 libsqliteodbc:i386 xdotool xclip x11-apps netpbm unzip python3-pefile
    # Wine's own fonts (LGPL), Tahoma among them, as every Windows has it:
    # without them the dialog font (MS Shell Dlg, which Wine maps to Tahoma)
    # falls back to a serif font in the progress window and the message boxes.
    fonts-wine
    # The Windows installers are made with NSIS; libxlsxwriter for Windows
    # is linked with MinGW's static zlib.
    nsis libz-mingw-w64-dev
)

as_root() {
    if [ "$(id -u)" = 0 ]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else echo "Missing packages and no way to become root: $*" >&2; return 1
    fi
}

install_missing_packages() {
    local missing=() p
    for p in "${VOSTREL_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    # Packages of another architecture (wine32:i386) need it enabled first.
    local arch
    for arch in $(printf '%s\n' "${missing[@]}" | sed -n 's/.*:\(.*\)$/\1/p' | sort -u); do
        dpkg --print-foreign-architectures | grep -qx "$arch" || as_root dpkg --add-architecture "$arch"
    done
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Configures the build folder and builds the targets named, or all of them
# (the tests too) when none is named.
configure_and_build() {
    local targets=()
    [ $# = 0 ] || targets=(--target "$@")
    cmake -S "$VOSTREL_ROOT" -B "$BUILD_DIR" -G Ninja
    cmake --build "$BUILD_DIR" "${targets[@]}"
}

# The demo database: an SQLite file in the build tree, made once.
make_demo_database() {
    local db="$BUILD_DIR/demo/demo.sqlite"
    if [ ! -s "$db" ]; then
        mkdir -p "$BUILD_DIR/demo"
        rm -f "$db.tmp"
        sqlite3 "$db.tmp" < "$VOSTREL_ROOT/tools/demo.sql" >/dev/null
        mv "$db.tmp" "$db"
    fi
    DEMO_DATABASE=$db
}

# Adds the user data source "Demo" only when no data source of that name exists.
register_demo_data_source() {
    if odbcinst -q -s -n Demo >/dev/null 2>&1; then
        return 0
    fi
    local t
    t=$(mktemp)
    cat > "$t" <<INI
[Demo]
Description=Vostrel demo database (SQLite)
Driver=SQLite3
Database=$DEMO_DATABASE
StepAPI=1
INI
    odbcinst -i -s -h -f "$t"
    rm -f "$t"
    echo "Added the user ODBC data source Demo ($DEMO_DATABASE)"
}
