#!/usr/bin/env bash
# Builds MELVANDA's browser page into a folder of static files that any web server can serve:
#
#   scripts/build-web.sh [folder]        (default: build/site)
#
# The program's module is the core compiled with emscripten (the wasm preset); the 50 key sounds
# are rendered by the desktop's own SoundFont piano (a native build, MELVANDA_NATIVE_PRESET,
# default release) and encoded as Opus; the fonts are Liberation Sans from Debian, cut down to
# the Latin characters; the icons are drawn from the program's own scalable icon. Sounds, fonts
# and icons are kept in build/web-assets and made again only when what they are made from
# changes.
#
# Needs: emscripten, opus-tools, python3-fonttools, python3-brotli, librsvg2-bin, imagemagick,
# timgm6mb-soundfont, fonts-liberation2 and what the native build needs (scripts/install-deps.sh).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
out=${1:-build/site}
native=${MELVANDA_NATIVE_PRESET:-release}
assets=build/web-assets
jobs=$(nproc)

die() {
    echo "build-web.sh: $*" >&2
    exit 1
}

# The module. Release links need emscripten's JavaScript tools, which find acorn through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
cmake --preset wasm >/dev/null
cmake --build --preset wasm --target melvanda_web -j"$jobs" >/dev/null
module=build/wasm/src/web

# A stamp of what an asset is made from: when it is unchanged, the asset is kept.
fresh() {
    local stamp=$1
    shift
    local now
    now=$(cat "$@" | sha256sum | cut -d' ' -f1)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$now" ]; then
        return 0
    fi
    echo "$now" >"$stamp.new"
    return 1
}
stamped() {
    mv "$1.new" "$1"
}
mkdir -p "$assets"

# The key sounds: 0.5 s of mono piano at 48 kHz, Opus at 32 kb/s (about 4 KB each).
[ -d build/$native ] || cmake --preset "$native" >/dev/null
cmake --build --preset "$native" --target render_key_sounds make_page -j"$jobs" >/dev/null
renderer=build/$native/tools/key-sounds/render_key_sounds
soundfont=/usr/share/sounds/sf2
[ -e "$soundfont/default-GM.sf2" ] || die "no General MIDI SoundFont in $soundfont (install timgm6mb-soundfont)"
if ! fresh "$assets/sounds.stamp" "$renderer" "$(readlink -f "$soundfont/default-GM.sf2")" "$0"; then
    rm -rf "$assets/wav" "$assets/sounds"
    mkdir -p "$assets/wav" "$assets/sounds"
    "$renderer" "$soundfont" 48000 "$assets/wav" >/dev/null
    for wav in "$assets"/wav/*.wav; do
        name=$(basename "$wav" .wav)
        opusenc --quiet --bitrate 32 --comp 10 --serial 1 --discard-comments \
            "$wav" "$assets/sounds/$name.opus"
    done
    stamped "$assets/sounds.stamp"
fi
[ "$(ls "$assets"/sounds/*.opus | wc -l)" = 50 ] || die "expected 50 key sounds in $assets/sounds"

# The fonts: Liberation Sans regular and bold, Latin-1 and the usual punctuation, no hinting.
fonts=/usr/share/fonts/truetype/liberation2
if ! fresh "$assets/fonts.stamp" "$fonts/LiberationSans-Regular.ttf" "$fonts/LiberationSans-Bold.ttf" "$0"; then
    mkdir -p "$assets/fonts"
    for weight in Regular Bold; do
        /usr/bin/python3 -m fontTools.subset "$fonts/LiberationSans-$weight.ttf" \
            --unicodes='U+0020-007E,U+00A0-00FF,U+2013,U+2014,U+2018,U+2019,U+201C,U+201D,U+2026' \
            --layout-features='kern,liga' --no-hinting --desubroutinize --flavor=woff2 \
            --output-file="$assets/fonts/LiberationSans-$weight.woff2" 2>/dev/null
    done
    stamped "$assets/fonts.stamp"
fi

# The icons the browsers' installers want, drawn from the vector icon by librsvg itself
# (ImageMagick would hand the SVG to it through a delegate anyway, or fail without one).
icon=data/icons/hicolor/scalable/apps/melvanda.svg
if ! fresh "$assets/icons.stamp" "$icon" "$0"; then
    for size in 192 512; do
        rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
            --background-color white "$icon" >"$assets/icon-$size.rgb.png"
        convert "$assets/icon-$size.rgb.png" -strip -colorspace Gray "$assets/icon-$size.png"
        rm "$assets/icon-$size.rgb.png"
    done
    stamped "$assets/icons.stamp"
fi

# The site.
rm -rf "$out"
mkdir -p "$out/sounds" "$out/fonts"
# The page's window from the layout table, and its script's modules fetched alongside the first.
build/$native/tools/make-page/make_page web/index.html "$out/index.html"
modules=$(cd web && ls js/*.js | sed 's|.*|<link rel="modulepreload" href="&">|')
python3 - "$out/index.html" "$modules" <<'PY'
import sys
path, links = sys.argv[1], sys.argv[2]
page = open(path, encoding='utf-8').read().replace('<!-- @MODULES@ -->', links)
open(path, 'w', encoding='utf-8').write(page)
PY
cp web/style.css web/main.js web/microphone-worklet.js web/manifest.webmanifest "$out/"
cp -r web/js "$out/js"
cp "$icon" "$out/icon.svg"
cp data/G-Klav.gif data/F-Klav.gif data/Alt-Klav.gif data/Tenor-Klav.gif data/G8-Klav.gif \
    data/Klammer.gif "$out/"
cp "$module/melvanda.js" "$module/melvanda.wasm" "$out/"
cp "$assets"/sounds/*.opus "$out/sounds/"
cp "$assets"/fonts/*.woff2 "$out/fonts/"
cp "$assets"/icon-192.png "$assets"/icon-512.png "$out/"
# The service worker caches every file of the site under a version made of their contents.
files=$(cd "$out" && find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
version=$(cd "$out" && echo "$files" | xargs sha256sum | sha256sum | cut -c1-16)
list=$(echo "$files" | sed "s/.*/'&'/" | paste -sd, -)
sed -e "s/@VERSION@/$version/" -e "s|\.\.\.@FILES@|$list|" web/sw.js >"$out/sw.js"

raw=$(du -cb $(find "$out" -type f) | tail -1 | cut -f1)
packed=0
for f in $(find "$out" -type f); do
    packed=$((packed + $(gzip -9c "$f" | wc -c)))
done
echo "Built $out: $(find "$out" -type f | wc -l) files, $((raw / 1024)) KiB, $((packed / 1024)) KiB with gzip"
