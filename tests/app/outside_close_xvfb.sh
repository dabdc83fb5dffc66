#!/usr/bin/env bash
# Another X client destroys the program's windows, as `xdotool windowclose` does:
#
#   outside_close_xvfb.sh <melvanda binary>
#
# A destroyed message box counts as closed, so the window answers again; the destroyed main
# window ends the program with status 0 instead of leaving it running with nothing on screen.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/drive-lib.sh"

program=${1:?usage: outside_close_xvfb.sh <melvanda binary>}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
work=$(mktemp -d)
program_pid=
trap '[ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null; xvfb_stop; rm -rf "$work"' EXIT

fail() {
    echo "outside_close_xvfb: FAIL: $*" >&2
    echo "--- program output ---" >&2
    cat "$work/program.log" >&2
    echo "--- X server log (${DISPLAY:-no display}) ---" >&2
    cat "$work/xvfb.log" >&2
    exit 1
}

# Prints the id of the first mapped window named exactly $1, waiting up to 5 s.
named_window() {
    local id
    for _ in $(seq 50); do
        for id in $(timeout 5 xdotool search --name "^$1\$" 2>/dev/null); do
            if timeout 5 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

xvfb_start "$work" || exit 1
(
    cd "$work" || exit 127
    export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
    exec "$program"
) >"$work/program.log" 2>&1 &
program_pid=$!
window=$(melvanda_window "$program_pid") || fail "no window"

# "Hjälp" > "Om..." with the keyboard; then the box is destroyed.
timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key --delay 50 alt+h o
box=$(named_window 'Om MELVANDA') || fail "the About box did not open"
timeout 5 xdotool windowclose "$box"
# The window takes the keyboard again: the box opens a second time.
timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key --delay 50 alt+h o
box=$(named_window 'Om MELVANDA') || fail "the window did not answer after its box was destroyed"
timeout 5 xdotool windowclose "$box"

timeout 5 xdotool windowclose "$window"
wait_exit 10
[ "$exit_status" = 0 ] || fail "after its window was destroyed the program's status is $exit_status, expected 0"
echo "outside_close_xvfb: passed"
