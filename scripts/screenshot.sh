#!/usr/bin/env bash
# Takes a screenshot of MELVANDA's window as it looks right after start-up.
#
#   scripts/screenshot.sh [program] [output.png]
#
# program defaults to build/release/src/melvanda and output.png to docs/screenshot.png, both
# relative to the repository. The program runs under a private Xvfb with no window manager, so
# the picture is the window's client area and menu bar without decorations. It runs in data/,
# where it finds the clef pictures by their bare names, as an installed program would.
#
# Needs: xvfb, x11-utils (xdpyinfo, xwininfo), xdotool, imagemagick (import, compare).
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/xvfb-lib.sh"

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:-$repo/build/release/src/melvanda}
output=${2:-$repo/docs/screenshot.png}

die() {
    echo "screenshot.sh: $*" >&2
    exit 1
}

[ -x "$program" ] || die "no program at $program; build it first (cmake --preset release && cmake --build --preset release)"
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
mkdir -p "$(dirname "$output")"
output=$(cd "$(dirname "$output")" && pwd)/$(basename "$output")

work=$(mktemp -d)
program_pid=

stop() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    xvfb_stop
    rm -rf "$work"
}
trap stop EXIT



xvfb_start "$work" || die "could not start Xvfb"
export XDG_RUNTIME_DIR=$work
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
(cd "$repo/data" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
window=$(melvanda_window "$program_pid") ||
    die "the program showed no window: $(cat "$work/program.log")"

stable_screenshot "$window" "$work" "$output" || die "no screenshot"
kill -0 "$program_pid" 2>/dev/null || die "the program ended during start-up: $(cat "$work/program.log")"
echo "Wrote $output ($(identify -format '%wx%h' "$output"))"
