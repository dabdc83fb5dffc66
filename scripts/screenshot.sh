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
xvfb_pid=
program_pid=

stop() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop EXIT

# Starts Xvfb on a display number it picks itself (-displayfd: no race with other servers
# starting at the same time) and sets DISPLAY once the server answers.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local _ n
    for _ in $(seq 50); do
        n=$(cat "$work/display" 2>/dev/null)
        if [ -n "$n" ] && timeout 5 xdpyinfo -display ":$n" >/dev/null 2>&1; then
            export DISPLAY=":$n"
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    die "could not start Xvfb: $(cat "$work/xvfb.log")"
}

# Prints the id of the program's main window once it is on screen.
wait_window() {
    local _ id
    for _ in $(seq 50); do
        id=$(timeout 5 xdotool search --classname '^melvanda$' 2>/dev/null | head -n 1)
        if [ -n "$id" ] &&
            timeout 5 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            echo "$id"
            return 0
        fi
        kill -0 "$program_pid" 2>/dev/null ||
            die "the program ended before showing its window: $(cat "$work/program.log")"
        sleep 0.1
    done
    die "the program's window did not appear within 5 s"
}

start_xvfb
export XDG_RUNTIME_DIR=$work
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
(cd "$repo/data" && exec "$program") >"$work/program.log" 2>&1 &
program_pid=$!
window=$(wait_window)

# Start-up draws the staff and the answer panel after the window is shown: wait until two
# screenshots in a row are the same.
previous=
for i in $(seq 20); do
    sleep 0.25
    timeout 5 import -window "$window" "$work/shot$i.png"
    if [ -n "$previous" ] &&
        [ "$(compare -metric AE "$previous" "$work/shot$i.png" null: 2>&1)" = 0 ]; then
        break
    fi
    previous=$work/shot$i.png
done
cp "$work/shot$i.png" "$output"
kill -0 "$program_pid" 2>/dev/null || die "the program ended during start-up: $(cat "$work/program.log")"
echo "Wrote $output ($(identify -format '%wx%h' "$output"))"
