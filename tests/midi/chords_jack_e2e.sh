#!/usr/bin/env bash
# End-to-end test of chords in the real program, answered with the mouse and a MIDI keyboard:
#
#   chords_jack_e2e.sh <melvanda binary> <jack_keys binary>
#
# The program runs under a private Xvfb whose screen is a file (-fbdir), a JACK keyboard on the
# dummy driver in a private /dev/shm. "Övning" > "Treklanger" is chosen from the menu bar with
# the keyboard, "Ljud" off, a note count of 3. The test never learns a chord from the program: it
# answers as a pupil who does not know it, trying the keys from the lowest up and watching the
# panel and the lamp:
#   - with the mouse: a key of the chord stays marked in the marks' colour, any other is "FEL"
#     (the wrong count moves, the marks clear); once all three are found, the two found first
#     pressed again give "RÄTT" (the lamp green, the right count moves);
#   - with MIDI: each key held down is marked while it is held and unmarked when let go, any
#     other is "FEL"; the three found, held down together in one message, give "RÄTT"; the next
#     chord's three held down one after the other, from the top, give "RÄTT" and the result box.
# Exits 77 (skipped) when jackd, the X tools or the binaries are missing.
#
# Needs: jackd2, xvfb, x11-utils, xdotool, util-linux (unshare).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/jack-lib.sh"
. "$here/../../scripts/xvfb-lib.sh"
. "$here/../app/drive-lib.sh"

program=${1:?usage: chords_jack_e2e.sh <melvanda> <jack_keys>}
keys=${2:?usage: chords_jack_e2e.sh <melvanda> <jack_keys>}
data=$(cd "$here/../../data" && pwd)

started=$(date +%s%N)
log() { echo "chords_jack_e2e: [$((($(date +%s%N) - started) / 1000000)) ms] $*"; }
skip() {
    log "SKIP: $*"
    exit 77
}
for tool in jackd unshare Xvfb xdotool xdpyinfo xwininfo od md5sum; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
for binary in "$program" "$keys"; do
    [ -x "$binary" ] || skip "no $binary"
done

jack_private_shm "${BASH_SOURCE[0]}" "$@" || skip "cannot make a private /dev/shm"

e2e_name=chords_jack_e2e
e2e_logs="program.log jackd.log jack_keys.log xvfb.log display"
jack_e2e_prepare

jackd_start "$work" 256 || fail "no JACK server"
helper_wait=10
jack_e2e_helper jack_keys "$keys" keys
say port keys

xvfb_start "$work" -nopn -fbdir "$work" || fail "no X server"
start_capturing_sound "$program" "$data" "$work"
window=$(melvanda_window "$program_pid") || fail "the program showed no window within 5 s"
screen_file "$work"
say connected keys 5
[ "${reply%% *}" = connected ] || fail "the program did not connect to the keyboard"

readonly SOUND_X=20 SOUND_Y=83 COUNT_X=136 COUNT_Y=516
readonly MARK=120,200,255 BLACK_KEY_Y=380
# The client point of the panel's key of MIDI note $1, as "x y": a white key's front, a black
# key on the edge between the white keys it stands over.
key_point() {
    local n=$(($1 - 36)) white=(0 -1 1 -2 2 3 -4 4 -5 5 -6 6)
    local w=${white[$((n % 12))]} octave=$((n / 12 * 7))
    if [ "$w" -ge 0 ]; then
        echo "$(white_key_x $((octave + w))) $WHITE_KEY_Y"
    else
        echo "$((6 + ((octave - w) * 7770) / 291 - 1)) $BLACK_KEY_Y"
    fi
}
# Read a little above and left of where the key is pressed: the pointer's arrow, which the screen
# holds, begins there and points down and right.
marked() {
    local x y
    read -r x y < <(key_point "$1")
    [ "$(pixel $((x - 2)) $((y - 3)))" = "$MARK" ]
}
# verdict BEFORE [KEY]: waits until the counts differ from BEFORE ("wrong" or "right" by the
# lamp) or KEY shows marked ("marked"); sets verdict.
verdict() {
    verdict=
    for _ in $(seq 500); do
        if [ "$(counts)" != "$1" ]; then
            case $(pixel "$LAMP_X" "$LAMP_Y") in
            255,0,0) verdict=wrong ;;
            0,255,0) verdict=right ;;
            esac
            [ -n "$verdict" ] && return
        elif [ -n "${2:-}" ] && marked "$2"; then
            verdict=marked
            return
        fi
        sleep 0.01
    done
    fail "key ${2:-} had no verdict and no mark within 5 s"
}
# find_chord HOW: tries the keys from the lowest up, with the mouse (HOW "click") or a MIDI key
# down and up ("midi"), until three are marked; sets chord to them.
find_chord() {
    local key before
    chord=()
    for key in $(seq 36 85); do
        before=$(counts)
        if [ "$1" = click ]; then
            click $(key_point "$key")
        else
            say send keys 0x90 "$key" 100
        fi
        verdict "$before" "$key"
        [ "$verdict" = right ] && fail "key $key answered a chord of which only ${#chord[@]} keys were marked"
        if [ "$1" = midi ]; then
            say send keys 0x80 "$key" 0
            if [ "$verdict" = marked ]; then
                for _ in $(seq 100); do marked "$key" || break; sleep 0.01; done
                marked "$key" && fail "MIDI key $key stayed marked after it was let go"
            fi
        fi
        if [ "$verdict" = marked ]; then
            chord+=("$key")
            [ ${#chord[@]} = 3 ] && return
        fi
    done
    fail "only ${#chord[@]} keys of the chord were marked: ${chord[*]}"
}
expect_right() {
    verdict "$1"
    [ "$verdict" = right ] || fail "$2 did not answer the chord ${chord[*]} ($verdict)"
    log "$2 answered the chord ${chord[*]}"
}

# "Övning" > "Treklanger" with the keyboard, "Ljud" off, a note count of 3, start.
press alt+v t
click "$SOUND_X" "$SOUND_Y"
click "$COUNT_X" "$COUNT_Y" && timeout 5 xdotool key --delay 20 ctrl+a 3
before=$(counts)
click "$START_BUTTON_X" "$START_BUTTON_Y"
for _ in $(seq 250); do
    [ "$(counts)" != "$before" ] && break
    sleep 0.02
done
[ "$(counts)" != "$before" ] || fail "the exercise did not start"

find_chord click
before=$(counts)
click $(key_point "${chord[0]}")
verdict "$before" "${chord[0]}"
[ "$verdict" = marked ] || fail "key ${chord[0]} of the chord, pressed again, was not marked"
click $(key_point "${chord[1]}")
expect_right "$before" "the mouse"

find_chord midi
before=$(counts)
say send keys 0x90 "${chord[0]}" 100 ";" 0x90 "${chord[1]}" 100 ";" 0x90 "${chord[2]}" 100
expect_right "$before" "three MIDI keys in one message"
say send keys 0x80 "${chord[0]}" 0 ";" 0x80 "${chord[1]}" 0 ";" 0x80 "${chord[2]}" 0

find_chord midi
before=$(counts)
for key in "${chord[2]}" "${chord[1]}" "${chord[0]}"; do
    say send keys 0x90 "$key" 100
done
expect_right "$before" "three MIDI keys one after the other"
for _ in $(seq 250); do
    box=$(result_box)
    [ -n "$box" ] && break
    sleep 0.02
done
[ -n "$box" ] || fail "the third chord was right, but no result box opened"
timeout 5 xdotool windowfocus --sync "$box" && timeout 5 xdotool key Return
log "passed"
