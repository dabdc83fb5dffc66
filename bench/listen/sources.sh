#!/usr/bin/env bash
# Prints a directory that holds the microphone benchmark's sound sources beyond the system's
# TimGM6mb: FluidR3_GM (development set, as bench/startup/fluidr3.sh fetches it), and the held-out
# set's SoundFonts and sample set, Debian's csound-soundfont (csound's sf_GMbank, LGPL-2.1+),
# musescore-general-soundfont-small (MuseScore_General_Lite, MIT; its grand piano and trumpet are
# public domain recordings) and freepats (GUS patches, GPL-2+ with a composition exception). The
# packages are fetched once into DIR and unpacked there, not installed. A package that cannot be
# fetched is named on standard error and its sources are left out.
#
#   bash bench/listen/sources.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
bash "$(dirname "$0")/../startup/fluidr3.sh" "$dir" >/dev/null || true
held=$dir/held-out
for package in csound-soundfont musescore-general-soundfont-small freepats; do
    [ -e "$held/.$package" ] && continue
    scratch=$(mktemp -d)
    # apt-get download writes into the working directory.
    if (cd "$scratch" && apt-get download -q "$package") >"$scratch/log" 2>&1; then
        mkdir -p "$held"
        dpkg-deb -x "$scratch/$package"_*.deb "$held"
        touch "$held/.$package"
    else
        echo "sources: cannot fetch $package: $(tail -n 1 "$scratch/log")" >&2
    fi
    rm -rf "$scratch"
done
echo "$dir"
