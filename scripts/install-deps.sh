#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing MELVANDA need, and only the
# ones that are missing. Runs apt-get through sudo when not root.
#
#   install-deps.sh [--packaging]
#
# --packaging adds what checking the Debian package needs (scripts/check-package.sh).
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libxcb1-dev
    libasound2-dev libfluidsynth-dev libsndfile1-dev libfontconfig-dev
    # the pupil's kept answers (src/storage)
    libsqlite3-dev
    # MIDI keyboards: RtMidi over the ALSA sequencer or JACK (jackd2's library, which FluidSynth
    # takes as well)
    librtmidi-dev libjack-jackd2-dev
    # run: a free sans font for the controls, a General MIDI SoundFont for the key sounds, and
    # Qt's own Swedish texts (the file dialog's "Spara", "Avbryt", ...)
    fonts-liberation2 fonts-dejavu-core timgm6mb-soundfont qt6-translations-l10n
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
    xvfb xauth x11-utils xdotool imagemagick alsa-utils sox groff-base libxtst-dev
    # speech for the microphone tests and benchmark: sound that holds no note (flite's voices,
    # three of them pieced together from recordings of people, only for the benchmark)
    espeak-ng flite
    # instruments the microphone's detector is not tuned on, for its tests: csound's General MIDI
    # SoundFont and the freepats sample set (the benchmark fetches more of that set itself,
    # bench/listen/sources.sh)
    csound-soundfont freepats
    # a sound server that can be stopped under the program (ALSA's JACK plugin and jackd), and a
    # JACK server on its dummy driver for the MIDI and microphone tests and benchmarks (no sound
    # card needed); the microphone test reads the answers the program kept with sqlite3
    jackd2 libasound2-plugins sqlite3
    # redrawing the clef pictures (tools/make-clefs) and checking the desktop entry
    lilypond-fonts desktop-file-utils
    # building the Debian package (scripts/package.sh): dpkg-dev, binutils
    dpkg-dev binutils
    # the browser page: the WebAssembly build and its tests under node, the key sounds and fonts
    # of the site, the page's tests in a headless browser
    emscripten googletest opus-tools python3-fonttools python3-brotli librsvg2-bin chromium
)
if [ "${1:-}" = --packaging ]; then
    packages+=(lintian appstream man-db strace)
fi
# Any Node.js of 18 or later will do; Debian's only where there is none.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    # sudo drops DEBIAN_FRONTEND from the environment; env hands it to apt-get after sudo.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' driver (puppeteer-core), as pinned in web/package-lock.json, installed with
# the machine's npm; it drives Debian's Chromium and downloads no browser. Done again only when
# the lock file changes.
web=$(cd "$(dirname "${BASH_SOURCE[0]}")/../web" && pwd)
lock=$(sha256sum "$web/package-lock.json" | cut -d' ' -f1)
if [ "$(cat "$web/node_modules/.melvanda-lock" 2>/dev/null)" != "$lock" ]; then
    echo "Installing the browser tests' npm packages"
    (cd "$web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    echo "$lock" >"$web/node_modules/.melvanda-lock"
fi
