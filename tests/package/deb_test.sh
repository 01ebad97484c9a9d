#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it: CPack builds it from the build tree,
# lintian and the freedesktop validators check it, and the program unpacked
# from it (dpkg-deb -x) runs a statement under Xvfb and keeps its settings in
# the XDG configuration folder; a copy of the build's program in a folder of
# its own keeps them beside itself.
# Usage: deb_test.sh BUILD_DIR PACKAGE_VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

step() { echo "== $*"; }

step "cpack"
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
deb=$work/out/vostrel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no $deb"; ls "$work/out"; exit 1; }

step "control fields"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends
depends=$(dpkg-deb --field "$deb" Depends)
recommends=$(dpkg-deb --field "$deb" Recommends)
for p in libqt6widgets6 libqscintilla2-qt6 libodbc2 libodbcinst2 libsecret-1-0 libxlsxwriter4 libmimalloc2.0 libc6; do
    grep -q "$p" <<<"$depends" || { echo "Depends lacks $p"; exit 1; }
done
for p in odbc-postgresql libsqliteodbc qt6-gtk-platformtheme; do
    grep -q "$p" <<<"$recommends" || { echo "Recommends lacks $p"; exit 1; }
done

step "lintian"
lintian --fail-on error --info "$deb"

step "desktop entry and AppStream metadata"
dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/org.vostrel.Vostrel.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.vostrel.Vostrel.metainfo.xml"
grep -q "<release version=\"$version\"" "$work/root/usr/share/metainfo/org.vostrel.Vostrel.metainfo.xml"
# The icon the entry names is in the icon theme's folder.
icon=$(sed -n 's/^Icon=//p' "$work/root/usr/share/applications/org.vostrel.Vostrel.desktop")
[ -f "$work/root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || { echo "no icon $icon"; exit 1; }

step "the programs run"
mkdir -p "$work/home" "$work/config" "$work/plain"
mkdir -m 700 "$work/run"
cp "$build/bin/Vostrel" "$work/plain/Vostrel"
HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run xvfb-run -a -s "-screen 0 1280x1024x24" \
    /usr/bin/python3 "$here/run_program.py" \
    "$work/root/usr/bin/vostrel" "$work/config/Vostrel/Vostrel.INI" \
    "$work/plain/Vostrel" "$work/plain/Vostrel.INI"
# Each wrote only its own file: nothing beside the installed program, and
# the plain copy left the configuration folder alone.
leftover=$(find "$work/root/usr/bin" "$work/config" -type f \
    ! -path "$work/root/usr/bin/vostrel" ! -path "$work/config/Vostrel/Vostrel.INI")
[ -z "$leftover" ] || { echo "unexpected files: $leftover"; exit 1; }
echo "ok"
