#!/usr/bin/env bash
# Measures this checkout against an older one in one run, the two taking turns so that both see
# the same load of the machine: on the desktop, a press on the answer panel to the frame with its
# verdict (answer_bench); in the browser, the module's size, load to the first complete frame
# and a press to the frame with its verdict (bench/web/compare.mjs). Prints rows for the README.
#
#   bash bench/before-after.sh <older checkout> [rounds, default 6] [clicks per round, 300]
#
# The older checkout is any earlier commit of MELVANDA, e.g. made with
# `git worktree add --detach ../before <commit>`; both are built here in Release (the desktop)
# and as sites (build/site-compare in each).
set -euo pipefail
cd "$(dirname "$0")/.."
older=$(cd "${1:?usage: bench/before-after.sh <older checkout> [rounds] [clicks]}" && pwd)
rounds=${2:-6}
clicks=${3:-300}
jobs=$(nproc)

build() {
    (cd "$1" && cmake --preset release >/dev/null &&
        cmake --build --preset release --target answer_bench -j"$jobs" >/dev/null &&
        MELVANDA_NATIVE_PRESET=release bash scripts/build-web.sh build/site-compare >/dev/null)
}
build "$older"
build "$PWD"

. scripts/xvfb-lib.sh
work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start "$work"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
for round in $(seq "$rounds"); do
    for which in before after; do
        [ $((round % 2)) = 0 ] && which=$([ "$which" = before ] && echo after || echo before)
        dir=$([ "$which" = before ] && echo "$older" || echo "$PWD")
        "$dir/build/release/bench/answer/answer_bench" "$clicks" >>"$work/$which.txt"
    done
done
# The median, over the rounds, of each round's median for one kind of press.
middle() {
    grep -- "$2" "$work/$1.txt" | sed -E 's/.*median +([0-9.]+).*/\1/' | sort -n |
        awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
echo "| figure | after | before |"
echo "|---|---|---|"
for kind in 'right answer, none kept' 'right answer, answers kept' 'wrong answer, none kept' \
    'wrong answer, answers kept'; do
    echo "| desktop: $kind, press to frame, median of $rounds rounds of $clicks in turns (µs) |" \
        "$(middle after "$kind") | $(middle before "$kind") |"
done
node bench/web/compare.mjs "$older/build/site-compare" build/site-compare | tail -n +3
