#!/usr/bin/env bash
# `cmake --install` puts the program, its clef pictures, its icons, a desktop entry, the software
# centre's metainfo and the manual page where a Linux desktop finds them.
#
#   install_test.sh <build directory>
set -uo pipefail
build=${1:?usage: install_test.sh <build directory>}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || exit 1

failures=0
icons=share/icons/hicolor
for f in bin/melvanda share/melvanda/G-Klav.gif share/melvanda/F-Klav.gif \
    $icons/16x16/apps/melvanda.png $icons/32x32/apps/melvanda.png $icons/48x48/apps/melvanda.png \
    $icons/64x64/apps/melvanda.png $icons/128x128/apps/melvanda.png \
    $icons/256x256/apps/melvanda.png $icons/scalable/apps/melvanda.svg \
    share/applications/melvanda.desktop share/metainfo/com.example.melvanda.metainfo.xml \
    share/man/man1/melvanda.1 share/doc/melvanda/LiberationSans-LICENSE; do
    if [ ! -s "$prefix/$f" ]; then
        echo "install_test: FAIL: $f is not installed" >&2
        failures=$((failures + 1))
    fi
done
for size in 16 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$prefix/$icons/${size}x$size/apps/melvanda.png" 2>&1)
    [ "$got" = "${size}x$size" ] || { echo "install_test: FAIL: the ${size}x$size icon is $got" >&2; failures=$((failures + 1)); }
done
desktop=$prefix/share/applications/melvanda.desktop
grep -q '^Exec=melvanda' "$desktop" || { echo "install_test: FAIL: no Exec=melvanda" >&2; failures=$((failures + 1)); }
grep -q '^Icon=melvanda' "$desktop" || { echo "install_test: FAIL: no Icon=melvanda" >&2; failures=$((failures + 1)); }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "install_test: passed"
[ "$failures" -eq 0 ]
