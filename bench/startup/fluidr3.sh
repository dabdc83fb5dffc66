#!/usr/bin/env bash
# Prints a directory that holds Debian's FluidR3_GM.sf2 (package fluid-soundfont-gm, 148 MB), the
# General MIDI SoundFont that a machine chooses over TimGM6mb once it is installed, so that the
# memory figures can be taken with it too without changing the machine: the package is fetched
# once into DIR and unpacked there, not installed. Prints nothing when it cannot be fetched.
#
#   bash bench/startup/fluidr3.sh DIR
set -euo pipefail
dir=$1/fluidr3
font=$dir/FluidR3_GM.sf2
if [ ! -s "$font" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    # apt-get download writes into the working directory.
    if ! (cd "$scratch" && apt-get download -q fluid-soundfont-gm) >"$scratch/log" 2>&1; then
        echo "fluidr3: cannot fetch fluid-soundfont-gm: $(tail -n 1 "$scratch/log")" >&2
        exit 0
    fi
    dpkg-deb -x "$scratch"/fluid-soundfont-gm_*.deb "$scratch/root"
    mkdir -p "$dir"
    mv "$scratch/root/usr/share/sounds/sf2/FluidR3_GM.sf2" "$font"
fi
echo "$dir"
