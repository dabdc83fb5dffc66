#!/usr/bin/env bash
# The real program under a private Xvfb, in a system that misbehaves, still answers the user:
#
#   freeze_xvfb.sh <melvanda binary> <case>
#
# Cases:
#   sound-pipe       the sound goes into a pipe that nobody reads (ALSA's file plugin writing into
#                    a FIFO held open by this script): the device stops taking data at once
#   sound-open       the sound device's open never returns (the file plugin opening a FIFO that
#                    nothing opens for reading)
#   sound-server     the sound server stops while a key sounds (ALSA's JACK plugin, and a jackd
#                    killed during the second sound)
#   picture-fifo     a FIFO named G-Klav.gif in the working directory
#   picture-zero     G-Klav.gif in the working directory is a link to /dev/zero
#
# In each case the window must show, play a key, answer a click during an exercise (the lamp turns
# green or red within a few seconds) and end through "Arkiv" > "Avsluta" with status 0; what went
# wrong must cost one line on stderr naming the cause. Exits 77 (skipped) when a tool the case
# needs is missing.
#
# Needs: xvfb, x11-utils, xdotool, imagemagick; for sound-server also jackd (jackd2), ALSA's JACK
# plugin (libasound2-plugins) and unshare.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/xvfb-lib.sh"
. "$here/drive-lib.sh"

program=${1:?usage: freeze_xvfb.sh <melvanda binary> <case>}
case=${2:?usage: freeze_xvfb.sh <melvanda binary> <case>}

log() { echo "freeze_xvfb $case: $*"; }
skip() {
    log "SKIP: $*"
    exit 77
}

[ -x "$program" ] || skip "no program at $program"
for tool in Xvfb xdotool xdpyinfo xwininfo import convert; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

# JACK keeps its registry in /dev/shm, shared by every server of the machine; the sound-server
# case runs in a mount namespace of its own with a private /dev/shm.
if [ "$case" = sound-server ] && [ -z "${FREEZE_XVFB_PRIVATE_SHM:-}" ]; then
    command -v jackd >/dev/null || skip "jackd is not installed"
    command -v jack_lsp >/dev/null || skip "jack_lsp is not installed"
    ls /usr/lib/*/alsa-lib/libasound_module_pcm_jack.so >/dev/null 2>&1 ||
        skip "ALSA's JACK plugin (libasound2-plugins) is not installed"
    command -v unshare >/dev/null || skip "unshare is not installed"
    namespace=(unshare -m --propagation private)
    [ "$(id -u)" -ne 0 ] && namespace=(unshare -r -m --propagation private)
    "${namespace[@]}" true 2>/dev/null || skip "no private mount namespace here"
    FREEZE_XVFB_PRIVATE_SHM=1 exec "${namespace[@]}" bash "$0" "$@"
fi

work=$(mktemp -d)
program_pid=
jackd_pid=
window=
menu_bar=0

stop() {
    exec 3>&- 2>/dev/null
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill -9 "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    if [ -n "$jackd_pid" ] && kill -0 "$jackd_pid" 2>/dev/null; then
        kill -9 "$jackd_pid" 2>/dev/null
        wait "$jackd_pid" 2>/dev/null
    fi
    xvfb_stop
    rm -rf "$work"
}
trap stop EXIT

fail() {
    echo "freeze_xvfb $case: FAIL: $*" >&2
    if [ -s "$work/program.log" ]; then
        echo "--- program output ---" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

click_at() {
    timeout 5 xdotool mousemove --window "$window" --sync "$1" $(($2 + menu_bar)) click 1
}

click_white_key() { click_at "$(white_key_x "$1")" "$WHITE_KEY_Y"; }

# The lines the program itself wrote (libraries may add their own).
own_lines() { grep -c '^melvanda: ' "$work/program.log"; }

xvfb_start "$work" || fail "no X server"
mkdir "$work/cwd"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
unset QT_SCALE_FACTOR
# Unless the case says otherwise the sound goes into a file, as it would go to a sound card.
echo "pcm.!default { type file slave.pcm \"null\" file \"$work/played.raw\" format \"raw\" }" \
    >"$work/sound.conf"
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/sound.conf
memory_limit=unlimited

case $case in
sound-pipe)
    mkfifo "$work/sound.fifo"
    # A reader that never reads: the device opens, then takes no more than the pipe holds.
    exec 3<>"$work/sound.fifo"
    echo "pcm.!default { type file slave.pcm \"null\" file \"$work/sound.fifo\" format \"raw\" }" \
        >"$work/sound.conf"
    ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/sound.conf
    ;;
sound-open)
    mkfifo "$work/sound.fifo"
    echo "pcm.!default { type file slave.pcm \"null\" file \"$work/sound.fifo\" format \"raw\" }" \
        >"$work/sound.conf"
    ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/sound.conf
    ;;
sound-server)
    mount -t tmpfs tmpfs /dev/shm || fail "cannot mount a private /dev/shm"
    server=melvanda-freeze-$$
    jackd -n "$server" --no-realtime -S -d dummy -r 44100 -p 256 >"$work/jackd.log" 2>&1 &
    jackd_pid=$!
    for _ in $(seq 100); do
        JACK_NO_START_SERVER=1 timeout 5 jack_lsp -s "$server" >/dev/null 2>&1 && break
        kill -0 "$jackd_pid" 2>/dev/null || fail "jackd ended: $(cat "$work/jackd.log")"
        sleep 0.02
    done
    cat >"$work/sound.conf" <<CONF
pcm.!default {
    type plug
    slave.pcm { type jack playback_ports { 0 system:playback_1 1 system:playback_2 } }
}
CONF
    ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/sound.conf
    # Once the server is gone, libjack must not start another one behind the test's back.
    export JACK_DEFAULT_SERVER=$server JACK_NO_START_SERVER=1
    ;;
picture-fifo)
    mkfifo "$work/cwd/G-Klav.gif"
    ;;
picture-zero)
    ln -s /dev/zero "$work/cwd/G-Klav.gif"
    # A program that reads it whole must not take the machine's memory with it; the sanitizer
    # build reserves address space that a limit would refuse, and only an older program reads.
    # (grep reads all of ldd's output: with pipefail, an early exit would fail ldd's write.)
    if ! ldd "$program" | grep libasan >/dev/null; then
        memory_limit=4000000
    fi
    ;;
*)
    echo "freeze_xvfb: unknown case \"$case\"" >&2
    exit 2
    ;;
esac

(cd "$work/cwd" && ulimit -v "$memory_limit" && exec "$program") >"$work/program.log" 2>&1 </dev/null &
program_pid=$!

if ! window=$(melvanda_window "$program_pid"); then
    if ! kill -0 "$program_pid" 2>/dev/null; then
        wait "$program_pid"
        status=$?
        program_pid=
        fail "the program ended with status $status before showing its window"
    fi
    fail "no window within 5 s"
fi
height=$(timeout 5 xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p')
menu_bar=$((height - CLIENT_HEIGHT))
log "window $window on $DISPLAY"
# The sound device is opened once the first frame is on screen.
sleep 0.5

# A key without an exercise plays its sound: middle C.
click_white_key 14 || fail "cannot click a white key"
if [ "$case" = sound-server ]; then
    sleep 1
    [ "$(own_lines)" = 0 ] || fail "the sound did not play through JACK before the server stopped"
    # The server stops while the next key sounds.
    click_white_key 16 || fail "cannot click a white key"
    sleep 0.2
    kill -9 "$jackd_pid"
    wait "$jackd_pid" 2>/dev/null
    jackd_pid=
    log "jackd killed while a key sounded"
fi

# An exercise: start it and answer with the A above middle C; the lamp turns green or red.
click_at "$START_BUTTON_X" "$START_BUTTON_Y" || fail "cannot click the start button"
click_white_key 19 || fail "cannot click a white key"
started=$SECONDS
lamp=
while [ $((SECONDS - started)) -lt 8 ]; do
    lamp=$(pixel_at "$LAMP_X" $((LAMP_Y + menu_bar)))
    case $lamp in
    0,255,0 | 255,0,0) break ;;
    esac
    sleep 0.25
done
case $lamp in
0,255,0 | 255,0,0) log "the lamp answered the click ($lamp) within $((SECONDS - started)) s" ;;
*) fail "the lamp is \"$lamp\" 8 s after a click on a key during an exercise: the window does not answer" ;;
esac

# "&Arkiv" opens with Alt+A; in the open menu A chooses "&Avsluta".
press alt+a
sleep 0.3
press a
wait_exit 8
case $exit_status in
0) log "ended through Arkiv > Avsluta" ;;
running) fail "still running 8 s after Arkiv > Avsluta" ;;
*) fail "ended with status $exit_status after Arkiv > Avsluta" ;;
esac

# What went wrong costs one line of the program's own, naming the cause.
lines=$(own_lines)
case $case in
sound-*) pattern='^melvanda: no sound' ;;
picture-*) pattern="^melvanda: .*$work/cwd/G-Klav.gif" ;;
esac
[ "$lines" = 1 ] || fail "$lines lines of the program's own on stderr, expected 1"
grep -q "$pattern" "$work/program.log" || fail "no line matching \"$pattern\" on stderr"
log "passed: $(grep '^melvanda: ' "$work/program.log")"
