#!/usr/bin/env bash
# End-to-end test of the key sounds in the real program:
#
#   sound_e2e.sh <melvanda binary> <sound_probe binary>
#
# Starts the program under a private Xvfb with ALSA's default device routed to a WAV file
# through the file plugin, clicks two white keys of the answer panel (middle C, then the A above
# it), ends the program through "Arkiv" > "Avsluta" (closing the device completes the WAV
# header), and has sound_probe check that the file holds exactly those two sounds at their
# pitches. Exits 77 (skipped) when the program has not been built or the X tools are missing.
#
# Needs: xvfb, x11-utils, xdotool.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/drive-lib.sh"

program=${1:?usage: sound_e2e.sh <melvanda binary> <sound_probe binary>}
probe=${2:?usage: sound_e2e.sh <melvanda binary> <sound_probe binary>}
data=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)

readonly MIDDLE_C=14 A_ABOVE=19 # white keys "C2" (261.63 Hz) and "A2" (440 Hz)

log() { echo "sound_e2e: $*"; }
skip() {
    log "SKIP: $*"
    exit 77
}

[ -x "$program" ] || skip "no program at $program"
[ -x "$probe" ] || skip "no sound_probe at $probe"
for tool in Xvfb xdotool xdpyinfo xwininfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d)
program_pid=
window=

stop() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    xvfb_stop
    rm -rf "$work"
}
trap stop EXIT

fail() {
    echo "sound_e2e: FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- program output ---" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

xvfb_start "$work" || fail "no X server"

# In data/ the program finds its clef pictures, and no key recordings.
start_capturing_sound "$program" "$data" "$work"

window=$(melvanda_window "$program_pid") || fail "the program showed no window within 5 s"
height=$(timeout 5 xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p')
menu_bar=$((height - CLIENT_HEIGHT))
log "window $window on $DISPLAY, menu bar $menu_bar px"
sleep 0.5 # the answer panel is drawn just after the window shows

for key in $MIDDLE_C $A_ABOVE; do
    timeout 5 xdotool mousemove --window "$window" --sync "$(white_key_x "$key")" \
        $((WHITE_KEY_Y + menu_bar)) click 1 || fail "cannot click white key $key"
    sleep 0.3
done

# "&Arkiv" opens with Alt+A; in the open menu A chooses "&Avsluta".
timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key --delay 50 alt+a
sleep 0.3
timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key a
for _ in $(seq 50); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
    fail "still running 5 s after Arkiv > Avsluta"
fi
wait "$program_pid"
status=$?
program_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
[ -s "$work/played.wav" ] || fail "nothing was played (no $work/played.wav)"

"$probe" "$work/played.wav" 261.63 440 || fail "the captured sound is not middle C then A"
log "passed"
