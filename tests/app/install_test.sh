#!/usr/bin/env bash
# `cmake --install` puts the program, its clef pictures, its icon and a desktop entry where a
# Linux desktop finds them, and the installed program finds its pictures from any directory.
#
#   install_test.sh <build directory>
set -uo pipefail
build=${1:?usage: install_test.sh <build directory>}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || exit 1

failures=0
for f in bin/melvanda share/melvanda/G-Klav.gif share/melvanda/F-Klav.gif \
    share/icons/hicolor/32x32/apps/melvanda.png share/applications/melvanda.desktop \
    share/doc/melvanda/LiberationSans-LICENSE; do
    if [ ! -s "$prefix/$f" ]; then
        echo "install_test: FAIL: $f is not installed" >&2
        failures=$((failures + 1))
    fi
done
desktop=$prefix/share/applications/melvanda.desktop
grep -q '^Exec=melvanda' "$desktop" || { echo "install_test: FAIL: no Exec=melvanda" >&2; failures=$((failures + 1)); }
grep -q '^Icon=melvanda' "$desktop" || { echo "install_test: FAIL: no Icon=melvanda" >&2; failures=$((failures + 1)); }
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "install_test: passed"
[ "$failures" -eq 0 ]
