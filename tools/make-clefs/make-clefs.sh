#!/usr/bin/env bash
# Draws the clef pictures data/G-Klav.gif, F-Klav.gif, Alt-Klav.gif, Tenor-Klav.gif and
# G8-Klav.gif, the grand staff's brace data/Klammer.gif, and the program's icon: the window icon
# data/melvanda.png (32 x 32) and the desktop's icons in data/icons/hicolor (scalable SVG and PNG
# at 16, 32, 48, 64, 128 and 256 pixels), all from one drawing.
#
#   tools/make-clefs/make-clefs.sh [build directory]
#
# Source of the clefs: the clef glyphs (treble U+E085, bass U+E083, the C clef U+E07F for alto and
# tenor, the figure 8 under the octave-lower treble clef) of the Emmentaler music font,
# emmentaler-20.otf, and a brace of emmentaler-brace.otf, both from Debian's lilypond-fonts
# package, licensed under the SIL Open Font License 1.1. The OFL allows embedding the glyphs in
# pictures and shipping those with a program under any licence. The icon is drawn by the tool
# itself. See data/README.
#
# Needs: qt6-base-dev, cmake, ninja-build, lilypond-fonts, imagemagick.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
build=${1:-$repo/build-make-clefs}
data=$repo/data

shopt -s nullglob
fonts=(/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf)
shopt -u nullglob
if [ ${#fonts[@]} -eq 0 ]; then
    echo "make-clefs.sh: emmentaler-20.otf not found; install the Debian package lilypond-fonts" >&2
    exit 1
fi
font=${fonts[-1]}
brace=$(dirname "$font")/emmentaler-brace.otf
[ -f "$brace" ] || { echo "make-clefs.sh: $brace not found (lilypond-fonts)" >&2; exit 1; }

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null

out=$(mktemp -d)
export XDG_RUNTIME_DIR=$out  # Qt complains when it is unset
trap 'rm -rf "$out"' EXIT
"$build/make_clefs" "$font" "$brace" "$out"

for picture in G-Klav:368x226 F-Klav:368x226 Alt-Klav:368x226 Tenor-Klav:368x226 \
    G8-Klav:368x244 Klammer:24x148; do
    clef=${picture%%:*}
    expected=${picture#*:}
    # Two colours, no dithering, no timestamps or comments: the same input gives the same file.
    convert "$out/$clef.png" -strip +dither -colors 2 "$data/$clef.gif"
    colours=$(identify -format '%k' "$data/$clef.gif")
    size=$(identify -format '%wx%h' "$data/$clef.gif")
    if [ "$colours" != 2 ] || [ "$size" != "$expected" ]; then
        echo "make-clefs.sh: $clef.gif has $colours colours and size $size, expected 2 and $expected" >&2
        exit 1
    fi
done
icons=$data/icons/hicolor
for size in 16 32 48 64 128 256; do
    mkdir -p "$icons/${size}x$size/apps"
    # No timestamps or other chunks that change from run to run.
    convert "$out/melvanda-$size.png" -strip "PNG32:$icons/${size}x$size/apps/melvanda.png"
    got=$(identify -format '%wx%h' "$icons/${size}x$size/apps/melvanda.png")
    if [ "$got" != "${size}x$size" ]; then
        echo "make-clefs.sh: the ${size} px icon is $got" >&2
        exit 1
    fi
done
mkdir -p "$icons/scalable/apps"
cp "$out/melvanda.svg" "$icons/scalable/apps/melvanda.svg"
cp "$icons/32x32/apps/melvanda.png" "$data/melvanda.png"
echo "Wrote the clefs and the brace in $data, $data/melvanda.png and the icons in $icons from $font and $brace"
