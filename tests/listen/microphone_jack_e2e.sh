#!/usr/bin/env bash
# End-to-end test of notes played into the microphone, in the real program, over a JACK server:
#
#   microphone_jack_e2e.sh <melvanda binary> <jack_player binary>
#
# A jackd on the dummy driver runs in a private /dev/shm, the program under a private Xvfb whose
# screen is a file (-fbdir). ALSA's default device is JACK through the jack plugin: capture from
# jack_player's output, playback into its input, which jack_player mixes into its output as a
# room brings a loudspeaker back into the microphone. The program runs with --listen and "Ljud"
# ticked, so every key it sounds comes back into the microphone.
#   - Outside an exercise, a played middle C sounds its key; the sound must reach the room, and
#     its echo must not set off a key after key.
#   - With a note count of 1, the piano keys 36 to 85 one at a time, each waited for: every note
#     moves the wrong count once (its own key sound, coming back, must answer nothing) until
#     exactly one opens the result box. The test never learns the note from the program; the
#     answers the program kept say afterwards what it counted.
# The program must print nothing. Prints the median time from a note's sound to its verdict on
# screen below MIDI 48 and from 48 up (the verdict shows once the key sound has played).
# Exits 77 (skipped) when jackd, ALSA's jack plugin, the SoundFont or the X tools are missing.
#
# Needs: jackd2, libasound2-plugins, timgm6mb-soundfont, xvfb, x11-utils, xdotool, sqlite3,
# util-linux (unshare).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/jack-lib.sh"
. "$here/../../scripts/xvfb-lib.sh"
. "$here/../app/drive-lib.sh"

program=${1:?usage: microphone_jack_e2e.sh <melvanda> <jack_player>}
player=${2:?usage: microphone_jack_e2e.sh <melvanda> <jack_player>}
data=$(cd "$here/../../data" && pwd)
soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2

started=$(date +%s%N)
log() { echo "microphone_jack_e2e: [$((($(date +%s%N) - started) / 1000000)) ms] $*"; }
skip() {
    log "SKIP: $*"
    exit 77
}
for tool in jackd jack_lsp unshare Xvfb xdotool xdpyinfo xwininfo od md5sum sqlite3; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
for binary in "$program" "$player"; do
    [ -x "$binary" ] || skip "no $binary"
done
[ -r "$soundfont" ] || skip "no $soundfont"
compgen -G "/usr/lib/*/alsa-lib/libasound_module_pcm_jack.so" >/dev/null ||
    compgen -G "/usr/lib/alsa-lib/libasound_module_pcm_jack.so" >/dev/null ||
    skip "ALSA's jack plugin is not installed (libasound2-plugins)"

jack_private_shm "${BASH_SOURCE[0]}" "$@" || skip "cannot make a private /dev/shm"

e2e_name=microphone_jack_e2e
e2e_logs="latency program.log jack_player.log xvfb.log jackd.log"
jack_e2e_prepare

jackd_start "$work" 256 || fail "no JACK server"

helper_wait=15
jack_e2e_helper jack_player "$player" player "$soundfont"
# The room is silent (nothing came back from the program) when the player heard nothing.
peak() {
    say peak
    reply=${reply#peak }
}
quiet() { awk -v p="$1" 'BEGIN { exit !(p < 0.0001) }'; }
# Answered once its ports are there, for the program's ALSA device to connect to.
peak

cat >"$work/alsa.conf" <<CONF
pcm.room {
    type jack
    capture_ports { 0 player:out }
    playback_ports { 0 player:in }
}
pcm.!default { type plug; slave.pcm "room" }
CONF

xvfb_start "$work" -nopn -fbdir "$work" || fail "no X server"
(
    cd "$data" || exit 127
    unset QT_SCALE_FACTOR
    export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work XDG_DATA_HOME=$work/data \
        XDG_CONFIG_HOME=$work/config ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/alsa.conf
    exec "$program" --listen
) >"$work/program.log" 2>&1 &
program_pid=$!
# From here on the test's own polling yields to the program, the player and the servers, which
# keep the priority they started with: on a busy machine it must not be what starves them.
renice -n 10 -p $$ >/dev/null

window=$(melvanda_window "$program_pid") || fail "the program showed no window within 5 s"
say connected 10
[ "$reply" = connected ] || fail "the program neither captured from nor played into the room"

screen_file "$work"

# Outside an exercise a heard note sounds its key, and that sound comes back (the first one after
# start-up may wait for its rendering): then the room must fall silent for a whole second, where
# an echo taken for a note would sound the key again every half second.
say play 60
for _ in $(seq 20); do
    sleep 0.25
    peak
    quiet "$reply" || break
done
! quiet "$reply" || fail "middle C's key sound never reached the room"
log "middle C's key sound came back at a peak of $reply"
for _ in $(seq 5); do
    peak
    sleep 1
    peak
    quiet "$reply" && break
done
quiet "$reply" || fail "the echo of middle C kept sounding keys (a peak of $reply in each second)"

readonly COUNT_X=136 COUNT_Y=516
click "$COUNT_X" "$COUNT_Y" && timeout 5 xdotool key --delay 20 ctrl+a 1
before=$(counts)
click "$START_BUTTON_X" "$START_BUTTON_Y"
for _ in $(seq 250); do
    [ "$(counts)" != "$before" ] && break # the counts show 0
    sleep 0.02
done
[ "$(counts)" != "$before" ] || fail "the exercise did not start"
sleep 0.3

# The notes one at a time. A wrong one's key sound plays before its verdict shows, and a second
# answer from its echo would show half a second after, once that key had sounded too. A note the
# program did not hear at all is played again, once, as a pupil would (on a machine this busy a
# non-real-time JACK server can drop whole periods); the detector's hit rate is measured on its
# own elsewhere.
wrong=0
ended=
again=()
for note in $(seq 36 85); do
    before=$(counts)
    verdict=
    for attempt in 1 2; do
        say play "$note"
        onset=${reply#started }
        deadline=$(($(date +%s%N) + 5000000000))
        while [ "$(date +%s%N)" -lt "$deadline" ]; do
            if [ "$(counts)" != "$before" ]; then
                seen=$(date +%s%N)
                case $(pixel "$LAMP_X" "$LAMP_Y") in
                255,0,0) verdict=wrong ;;
                0,255,0) verdict=right ;;
                esac
                [ -n "$verdict" ] && break
            fi
            sleep 0.02
        done
        [ -n "$verdict" ] && break
        [ "$attempt" = 1 ] && again+=("$note")
    done
    [ -n "$verdict" ] || fail "note $note, played twice, had no verdict within 5 s either time"
    echo "$note $(((seen - onset) / 1000000))" >>"$work/latency"
    if [ "$verdict" = right ]; then
        ended=$note
        break
    fi
    wrong=$((wrong + 1))
    sleep 0.1
    shown=$(counts)
    sleep 0.9
    [ "$(counts)" = "$shown" ] || fail "note $note was answered twice: its key sound came back"
done
[ -n "$ended" ] || fail "none of the notes 36 to 85 was right"
for _ in $(seq 250); do
    box=$(result_box)
    [ -n "$box" ] && break
    sleep 0.02
done
[ -n "$box" ] || fail "note $ended was right, but no result box opened"
log "note $ended ended the exercise after $wrong wrong answers${again:+; played again, not heard the first time: ${again[*]}}"
timeout 5 xdotool windowfocus --sync "$box" && timeout 5 xdotool key Return
peak
sleep 1
peak
quiet "$reply" || fail "the program kept sounding after the exercise (peak $reply)"

# Quit through the menu, which writes the kept answers out.
timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key --delay 50 alt+a
sleep 0.3
timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key a
wait_exit 10
[ "$exit_status" = 0 ] || fail "the program ended with status $exit_status"
[ ! -s "$work/program.log" ] || fail "the program printed something"

# What the program counted: one answer a note played, all heard (source 3), only the last right,
# and that one for the note the staff showed.
kept=$(sqlite3 "$work/data/melvanda/progress.sqlite3" \
    "SELECT count(*), sum(is_right), min(source), max(source),
            max(CASE WHEN is_right THEN midi END) FROM answer;
     SELECT notes, wrong FROM exercise;" | tr '\n' ' ')
[ "$kept" = "$((wrong + 1))|1|3|3|$ended 1|$wrong " ] ||
    fail "kept \"$kept\" (answers|right|sources|asked note, notes|wrong) for $wrong wrong notes then $ended"

# The time from each note's sound to its verdict, the median of each half of the keyboard.
median() { sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] " ms of " NR : "none" }'; }
log "note sound to verdict on screen, median: below MIDI 48 $(awk '$1 < 48 { print $2 }' "$work/latency" | median)," \
    "from 48 $(awk '$1 >= 48 { print $2 }' "$work/latency" | median)"
log "passed"
