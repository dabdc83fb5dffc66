#!/usr/bin/env bash
# Builds listen_bench against the note detector of another commit (main by default), so that the
# benchmark can measure the detector before and after a change on the same sound in the same
# run: the benchmark's own sources and sound corpus are this tree's, the detector is REF's.
# Prints the binary's path.
#
#   bash bench/listen/before.sh BUILD_DIR [REF]     (BUILD_DIR has built listen_bench)
set -euo pipefail
build=$(cd "$1" && pwd)
ref=${2:-main}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$build/listen-before-${ref//[^A-Za-z0-9]/-}
rm -rf "$out"
mkdir -p "$out/src/listen"
for file in $(git -C "$root" ls-tree --name-only "$ref" src/listen/); do
    git -C "$root" show "$ref:$file" >"$out/$file"
done
flags=(-std=c++20 -O2 -DNDEBUG -I"$out/src" -I"$root/src" -I"$root/tests")
objects=()
for source in "$out"/src/listen/*.cpp; do
    c++ "${flags[@]}" -c "$source" -o "${source%.cpp}.o"
    objects+=("${source%.cpp}.o")
done
c++ "${flags[@]}" "$root/bench/listen/listen_bench.cpp" "${objects[@]}" \
    "$build/tests/support/libmelvanda_listen_corpus.a" "$build/src/libmelvanda_sound.a" \
    "$build/src/libmelvanda_sound_shaping.a" "$build/src/libmelvanda_system.a" \
    $(pkg-config --libs fluidsynth sndfile) -ldl -o "$out/listen_bench"
echo "$out/listen_bench"
