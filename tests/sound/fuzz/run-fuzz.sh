#!/usr/bin/env bash
# Builds the WAV reader's libFuzzer target with clang-14 and fuzzes it for a bounded time:
#
#   run-fuzz.sh [seconds]        (default 30)
#
# Seeds are WAV files of many encodings made with sox. A crash, a sanitizer report, an input
# that takes over 5 s, or a broken promise about the key sound fails the run (exit status not 0);
# the input that did it is left in build/fuzz/ as crash-*, timeout-* or oom-*.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../../.." && pwd)
seconds=${1:-30}
build=${MELVANDA_FUZZ_BUILD:-$root/build/fuzz}

cxx=${FUZZ_CXX:-clang++-14}
command -v "$cxx" >/dev/null || { echo "run-fuzz: $cxx is not installed" >&2; exit 1; }

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release \
    >/dev/null
cmake --build "$build" -j2

seeds=$build/seeds
corpus=$build/corpus
rm -rf "$seeds" "$corpus"
mkdir -p "$seeds" "$corpus"
if command -v sox >/dev/null; then
    n=0
    for encoding in "-e signed -b 16" "-e signed -b 24" "-e signed -b 32" "-e unsigned -b 8" \
        "-e floating-point -b 32" "-e floating-point -b 64" "-e u-law" "-e a-law" \
        "-e ima-adpcm" "-e ms-adpcm" "-e gsm-full-rate"; do
        for shape in "-r 44100 -c 1" "-r 8000 -c 2" "-r 96000 -c 1"; do
            n=$((n + 1))
            # shellcheck disable=SC2086
            sox -q -n $shape $encoding "$seeds/seed$n.wav" synth 0.05 pluck 220 2>/dev/null || true
        done
    done
    sox -q -n -r 22050 -c 6 -b 16 "$seeds/wavex.wav" synth 0.05 sine 440 2>/dev/null || true
    # A few tiny files keep each run's corpus small and quick to mutate.
    find "$seeds" -size +64k -delete
else
    echo "run-fuzz: sox is missing; starting from an empty corpus" >&2
fi
echo "run-fuzz: $(find "$seeds" -type f | wc -l) seed files, fuzzing for $seconds s"

cd "$build"
./fuzz_wav -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=65536 \
    -dict="$here/wav.dict" -print_final_stats=1 -artifact_prefix="$build/" "$corpus" "$seeds"
echo "run-fuzz: no failure in $seconds s"
