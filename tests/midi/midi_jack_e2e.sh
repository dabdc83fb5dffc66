#!/usr/bin/env bash
# End-to-end test of MIDI keyboards in the real program, over a JACK server:
#
#   midi_jack_e2e.sh <melvanda binary> <jack_keys binary> <sound_probe binary>
#
# A jackd on the dummy driver runs in a private /dev/shm, the program under a private Xvfb whose
# screen is a file (-fbdir), so that its pixels are read without a screenshot. jack_keys plays
# two keyboards: "early", there before the program starts, and "late", plugged in while it runs.
# With "Ljud" off and a note count of 1 in C major:
#   - velocity-0 note-ons and note-offs of all 50 keys, a pedal and a program change from
#     "early": nothing may count them;
#   - the MIDI note 35, below the panel, from "early": wrong;
#   - a chord of three black keys (wrong in C major) from "late";
#   - the keys 36 to 85 one at a time, from both keyboards in turn, each waited for: every key
#     moves the wrong count until exactly one opens the result box. The test never learns the
#     note from the program.
#   - the keys after it, now outside the exercise, change nothing;
#   - in a new exercise, a chord of as many keys as were wrong (1 + 3 + the keys before the
#     right one), all sure to be wrong, must show the same wrong count as the first ended with.
# Then with "Ljud" on, outside an exercise: middle C, a velocity-0 E and a note-off, and the A
# above; the captured sound must be exactly middle C and A. The program must print nothing.
# Exits 77 (skipped) when jackd, the X tools or the binaries are missing.
#
# Needs: jackd2, xvfb, x11-utils, xdotool, util-linux (unshare).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/jack-lib.sh"
. "$here/../../scripts/xvfb-lib.sh"
. "$here/../app/drive-lib.sh"

program=${1:?usage: midi_jack_e2e.sh <melvanda> <jack_keys> <sound_probe>}
keys=${2:?usage: midi_jack_e2e.sh <melvanda> <jack_keys> <sound_probe>}
probe=${3:?usage: midi_jack_e2e.sh <melvanda> <jack_keys> <sound_probe>}
data=$(cd "$here/../../data" && pwd)

started=$(date +%s%N)
log() { echo "midi_jack_e2e: [$((($(date +%s%N) - started) / 1000000)) ms] $*"; }
skip() {
    log "SKIP: $*"
    exit 77
}
for tool in jackd jack_lsp unshare Xvfb xdotool xdpyinfo xwininfo od md5sum; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
for binary in "$program" "$keys" "$probe"; do
    [ -x "$binary" ] || skip "no $binary"
done

jack_private_shm "${BASH_SOURCE[0]}" "$@" || skip "cannot make a private /dev/shm"

e2e_name=midi_jack_e2e
e2e_logs="program.log jackd.log jack_keys.log xvfb.log display"
jack_e2e_prepare

jackd_start "$work" 256 || fail "no JACK server"

helper_wait=10
jack_e2e_helper jack_keys "$keys" keys
say port early

# -nopn: a display number where a server that is just ending still holds one of the sockets is
# passed over, not shared with it.
xvfb_start "$work" -nopn -fbdir "$work" || fail "no X server"
start_capturing_sound "$program" "$data" "$work"

window=$(melvanda_window "$program_pid") || fail "the program showed no window within 5 s"
screen_file "$work"

# stable: waits until the count boxes have not changed for a while.
stable() {
    local last='' now
    for _ in $(seq 100); do
        now=$(counts)
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 0.15
    done
    return 1
}
say connected early 5
[ "${reply%% *}" = connected ] || fail "the program did not connect to the keyboard there at start"
log "connected to \"early\" (there at start)"

readonly SOUND_X=20 SOUND_Y=83 COUNT_X=136 COUNT_Y=516
readonly SMALL_TREBLE_X=60 SMALL_TREBLE_Y=20
click "$SOUND_X" "$SOUND_Y" # "Ljud" off: wrong keys sound no more
click "$COUNT_X" "$COUNT_Y" && timeout 5 xdotool key --delay 20 ctrl+a 1
before=$(counts)
click "$START_BUTTON_X" "$START_BUTTON_Y"
for _ in $(seq 250); do
    [ "$(counts)" != "$before" ] && break # the counts show 0
    sleep 0.02
done
[ "$(counts)" != "$before" ] || fail "the exercise did not start"

# Nothing of this may count: velocity-0 note-ons, note-offs, a pedal, a program change.
ignored=()
for note in $(seq 36 85); do
    ignored+=(0x90 "$note" 0 ";" 0x80 "$note" 64 ";")
done
say send early "${ignored[@]}" 0xB0 64 127 ";" 0xC0 5
before=$(counts)
say send early 0x90 35 100
for _ in $(seq 250); do
    [ "$(counts)" != "$before" ] && break
    sleep 0.02
done
[ "$(pixel "$LAMP_X" "$LAMP_Y")" = 255,0,0 ] || fail "MIDI note 35 did not light the lamp red"
wrong=1

say port late
say connected late 5
[ "${reply%% *}" = connected ] || fail "the program did not connect to the keyboard plugged in"
log "connected to \"late\" (plugged in while running) after ${reply#connected } ms"
say send late 0x90 61 100 ";" 0x90 66 100 ";" 0x90 70 100
wrong=$((wrong + 3))
stable || fail "the counts did not settle after the chord"

# The keys one at a time, from both keyboards in turn.
ended=
for note in $(seq 36 85); do
    port=early
    [ $((note % 2)) = 1 ] && port=late
    before=$(counts)
    say send "$port" 0x90 "$note" 100
    verdict=
    for _ in $(seq 500); do
        if [ "$(counts)" != "$before" ]; then
            # A right answer lights the lamp green before the result box opens.
            case $(pixel "$LAMP_X" "$LAMP_Y") in
            255,0,0) verdict=wrong ;;
            0,255,0) verdict=right ;;
            esac
            [ -n "$verdict" ] && break
        fi
        sleep 0.005
    done
    case $verdict in
    right)
        ended=$note
        break
        ;;
    wrong)
        wrong=$((wrong + 1))
        ;;
    *) fail "key $note from \"$port\" had no verdict within 5 s" ;;
    esac
done
[ -n "$ended" ] || fail "none of the keys 36 to 85 was right"
for _ in $(seq 250); do
    box=$(result_box)
    [ -n "$box" ] && break
    sleep 0.02
done
[ -n "$box" ] || fail "key $ended was right, but no result box opened"
log "key $ended ended the exercise after $wrong wrong answers"

# Closed with Return, as a user does.
timeout 5 xdotool windowfocus --sync "$box" && timeout 5 xdotool key Return
for _ in $(seq 100); do
    [ -z "$(result_box)" ] && break
    sleep 0.02
done
[ -z "$(result_box)" ] || fail "the result box did not close"
[ "$(pixel "$LAMP_X" "$LAMP_Y")" = 0,255,0 ] || fail "the lamp is not green after the last answer"
counted=$(wrong_box)

# Outside the exercise the other keys change nothing.
before=$(counts)
for note in $(seq $((ended + 1)) 85); do
    say send early 0x90 "$note" 100
done
sleep 0.3
[ "$(counts)" = "$before" ] || fail "a key outside the exercise changed the counts"
[ -z "$(result_box)" ] || fail "a key outside the exercise opened a box"

# The count the exercise ended with (the result box shows the same count, but X11 has no way to
# read a message box's text): a new exercise, and as many keys as were wrong above, all sure to
# be wrong in C major (black keys and keys beyond the panel) in one chord, must show the same.
before=$(counts)
click "$START_BUTTON_X" "$START_BUTTON_Y"
for _ in $(seq 100); do
    [ "$(counts)" != "$before" ] && break
    sleep 0.02
done
stable || fail "the counts did not settle after a new start"
started_counts=$(counts)
[ "$started_counts" != "$before" ] || fail "a new exercise did not start"
chord=()
for note in 37 39 42 44 46 49 51 54 56 58 61 63 66 68 70 73 75 78 80 82 85 $(seq 0 35) $(seq 86 127); do
    [ $((${#chord[@]} / 4)) -lt "$wrong" ] && chord+=(0x90 "$note" 100 ";")
done
say send late "${chord[@]}"
stable || fail "the counts did not settle after a chord of $wrong keys"
[ "$(counts)" != "$started_counts" ] || fail "a chord of $wrong wrong keys counted nothing"
[ "$(wrong_box)" = "$counted" ] ||
    fail "a chord of $wrong wrong keys does not show the count the exercise ended with"
log "a chord of $wrong wrong keys shows the same wrong count"
click "$SMALL_TREBLE_X" "$SMALL_TREBLE_Y" # picking a range stops the exercise

# With "Ljud" on, the pitch of the keys pressed, and none of the keys released.
click "$SOUND_X" "$SOUND_Y"
say send late 0x90 60 100
say send early 0x90 64 0 ";" 0x80 64 0
say send early 0x90 69 100
sleep 1.3 # each key sounds for half a second

timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key --delay 50 alt+a
sleep 0.3
timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key a
for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.05
done
wait "$program_pid"
status=$?
program_pid=
[ "$status" = 0 ] || fail "the program ended with status $status"
"$probe" "$work/played.wav" 261.63 440 || fail "the captured sound is not middle C then A"
[ ! -s "$work/program.log" ] || fail "the program printed something"
log "passed"
