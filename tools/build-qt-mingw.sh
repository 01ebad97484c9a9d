#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Qt for 32-bit Windows, as ./test looks for it: Qt 6.4.2 (qtbase) and
# QScintilla 2.13.3, cross-built with Debian 12's MinGW-w64 compilers (posix
# threads) from Debian's own source packages, installed into the cache
# folder outside the clone where the Windows tests find it:
#
#   tools/build-qt-mingw.sh [TARGET]    default ${XDG_CACHE_HOME:-~/.cache}/vostrel/qt6-mingw-i686
#
# Needs g++-mingw-w64-i686-posix, qt6-base-dev and qt6-base-dev-tools (the
# host tools of the same version), cmake, ninja-build and libwine-dev's
# download; the Debian archive's source packages are fetched through apt's
# options, the machine's own apt sources are not changed. About 50 minutes
# on 2 cores, in a temporary folder that is removed at the end.
set -euo pipefail
source "$(dirname "$0")/common.sh"
prefix=${1:-${XDG_CACHE_HOME:-$HOME/.cache}/vostrel/qt6-mingw-i686}
install_missing_packages "${VOSTREL_WINDOWS_PACKAGES[@]}" libwine-dev
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-qt-mingw.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"
mkdir -p "$(dirname "$prefix")"
cd "$work"

src=$work/apt; mkdir -p "$src/lists/partial" "$src/etc"
# the same archive the machine installs its packages from, for source packages
uri=$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/*.sources 2>/dev/null)
[ -n "$uri" ] || uri=$(awk '$1 == "deb" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
[ -n "$uri" ] || { echo "no Debian archive found in the apt sources" >&2; exit 1; }
cat >"$src/etc/src.sources" <<EOT
Types: deb-src
URIs: $uri
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOT
apt_src() { apt-get -o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$src/etc" -o Dir::State::Lists="$src/lists" "$@"; }
apt_src update
apt_src source --download-only qt6-base=6.4.2+dfsg-10 qscintilla2=2.13.3+dfsg-3
tar xf qt6-base_6.4.2+dfsg.orig.tar.xz
tar xzf qscintilla2_2.13.3+dfsg.orig.tar.gz

# Debian's qt6-base source leaves out src/3rdparty/wintab (its licence forbids changes): Wine's wintab.h
# and pktdef.h (LGPL 2.1, from Debian's libwine-dev, installed above) stand in, behind a wrapper with the macros they
# expect from Wine's own headers.
wt=qtbase-everywhere-src-6.4.2/src/3rdparty/wintab
mkdir -p "$wt"
cp /usr/include/wine/wine/windows/wintab.h "$wt/wine_wintab.h"
cp /usr/include/wine/wine/windows/pktdef.h "$wt/wine_pktdef.h"
cat >"$wt/wintab.h" <<'EOT'
/* Wine's wintab.h (LGPL 2.1) with the macros it expects from Wine's own headers, for a Unicode MinGW build. */
#ifndef QT_WINE_WINTAB_WRAPPER_H
#define QT_WINE_WINTAB_WRAPPER_H
#include <windows.h>
#ifndef WINELIB_NAME_AW
#  define WINELIB_NAME_AW(func) func##W
#endif
#ifndef DECL_WINELIB_TYPE_AW
#  define DECL_WINELIB_TYPE_AW(type) typedef type##W type;
#endif
#include "wine_wintab.h"
#ifndef API
#  define API WINAPI
#endif
#endif
EOT
printf '/* Wine'"'"'s pktdef.h (LGPL 2.1); see wintab.h. */\n#include "wine_pktdef.h"\n' >"$wt/pktdef.h"
# Qt 6.4.2's Windows platform plugin uses the dynamic OpenGL loader even when OpenGL is off.
sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
  qtbase-everywhere-src-6.4.2/src/plugins/platforms/windows/qwindowswindow.cpp

cat >"$work/toolchain-i686.cmake" <<'EOT'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOT

cmake -S qtbase-everywhere-src-6.4.2 -B build-qtbase -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain-i686.cmake" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_libpng=OFF -DFEATURE_system_jpeg=OFF \
  -DFEATURE_system_doubleconversion=OFF -DINPUT_openssl=no
ninja -C build-qtbase -j2 install

# QScintilla: a CMake file equivalent to its src/qscintilla.pro (shared library, the same defines).
cat >qscintilla2-2.13.3+dfsg/CMakeLists.txt <<'EOT'
cmake_minimum_required(VERSION 3.21)
project(qscintilla2_qt6 CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_AUTOMOC ON)
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
file(GLOB qsci_sources src/*.cpp scintilla/src/*.cpp scintilla/lexlib/*.cpp scintilla/lexers/*.cpp)
list(FILTER qsci_sources EXCLUDE REGEX "MacPasteboardMime\\.cpp$")
file(GLOB qsci_headers src/Qsci/*.h src/*.h)
add_library(qscintilla2_qt6 SHARED ${qsci_sources} ${qsci_headers})
target_include_directories(qscintilla2_qt6 PRIVATE src scintilla/include scintilla/lexlib scintilla/src)
target_compile_definitions(qscintilla2_qt6 PRIVATE QSCINTILLA_MAKE_DLL SCINTILLA_QT SCI_LEXER INCLUDE_DEPRECATED_FEATURES)
target_link_libraries(qscintilla2_qt6 PUBLIC Qt6::Widgets Qt6::PrintSupport)
set_target_properties(qscintilla2_qt6 PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
install(TARGETS qscintilla2_qt6 RUNTIME DESTINATION bin LIBRARY DESTINATION lib ARCHIVE DESTINATION lib)
install(DIRECTORY src/Qsci DESTINATION include)
install(FILES src/qscintilla_cs.qm src/qscintilla_de.qm src/qscintilla_es.qm src/qscintilla_fr.qm src/qscintilla_pt_br.qm DESTINATION translations)
EOT
"$prefix/bin/qt-cmake" -S qscintilla2-2.13.3+dfsg -B build-qscintilla -G Ninja \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
ninja -C build-qscintilla -j2 install

echo "Qt for Windows is in $prefix"
