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
    libasound2-dev libfluidsynth-dev libsndfile1-dev
    # run: a free sans font for the controls, a General MIDI SoundFont for the key sounds
    fonts-liberation2 fonts-dejavu-core timgm6mb-soundfont
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
    xvfb xauth x11-utils xdotool imagemagick alsa-utils sox groff-base libxtst-dev
    # redrawing the clef pictures (tools/make-clefs) and checking the desktop entry
    lilypond-fonts desktop-file-utils
    # building the Debian package (scripts/package.sh): dpkg-dev, binutils
    dpkg-dev binutils
)
if [ "${1:-}" = --packaging ]; then
    packages+=(lintian appstream man-db strace)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
