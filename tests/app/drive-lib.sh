# Shell functions and places for driving the real program under Xvfb as a user does; source it
# after scripts/xvfb-lib.sh. The functions use the caller's variables $window (the main window's
# id), $work (a scratch folder) and $program_pid (the program started in the caller's shell), and
# its function fail MESSAGE.

# The program keeps the answers it is given: a test's answers go to a folder of their own, never
# into the user's (which may hold a file a newer build wrote, refused with a box at start).
# The folder is named by the test's process, and those of tests no longer running go at the
# next test's start, as the scripts' own cleanup does not know of it.
for stale in "${TMPDIR:-/tmp}"/melvanda-test-data.*; do
    if [ -d "$stale" ] && ! kill -0 "${stale##*.}" 2>/dev/null; then
        rm -rf "$stale"
    fi
done
XDG_DATA_HOME=${TMPDIR:-/tmp}/melvanda-test-data.$$
mkdir -p "$XDG_DATA_HOME"
export XDG_DATA_HOME

# Places in the window's client area, in pixels (twips / 15), below the menu bar.
readonly CLIENT_HEIGHT=547
readonly START_BUTTON_X=283 START_BUTTON_Y=512 # "Starta ny övning"
readonly LAMP_X=765 LAMP_Y=120                 # the right/wrong lamp beside the staff
# The answer panel's drawing area: x 6..783 for panel units 0..29.1; y 453 is panel y 0.2, the
# front of the white keys, below the black ones.
white_key_x() { echo $((6 + ((2 * $1 + 1) * 777) / (2 * 291 / 10))); }
readonly WHITE_KEY_Y=453

# The colour "r,g,b" of the window's pixel at x $1, y $2 (window coordinates).
pixel_at() {
    timeout 5 import -window "$window" "$work/pixel.png" &&
        convert "$work/pixel.png" -crop "1x1+$1+$2" -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\)).*/\1,\2,\3/p'
}

# Types keys (xdotool names, e.g. alt+a) into the window. Without a window manager the focus
# must be given explicitly.
press() {
    timeout 5 xdotool windowfocus --sync "$window" && timeout 5 xdotool key --delay 50 "$@"
}

# Waits up to $1 seconds for the program to end and sets exit_status to its status, or to
# "running". It must run in the shell that started the program, which alone can reap it; a
# finished program stays a zombie (and answers kill -0) until then.
wait_exit() {
    local deadline=$((SECONDS + $1)) state
    while [ "$SECONDS" -lt "$deadline" ]; do
        state=$(awk '{ print $3 }' "/proc/$program_pid/stat" 2>/dev/null)
        if [ -z "$state" ] || [ "$state" = Z ]; then
            wait "$program_pid"
            exit_status=$?
            program_pid=
            return 0
        fi
        sleep 0.1
    done
    exit_status=running
}

# Starts PROGRAM from the folder DIR on the display the environment names, with ALSA's default
# device writing what it plays to WORK/played.wav and the program's output going to
# WORK/program.log; sets program_pid. The system's configuration keeps its "null" device.
start_capturing_sound() {
    local program=$1 dir=$2 work=$3
    cat >"$work/capture.conf" <<CONF
pcm.!default { type file slave.pcm "null" file "$work/played.wav" format "wav" }
CONF
    (
        cd "$dir" || exit 127
        unset QT_SCALE_FACTOR
        export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
        export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/capture.conf
        exec "$program"
    ) >"$work/program.log" 2>&1 &
    program_pid=$!
}

# The screen of an Xvfb started with "-fbdir DIR", read from the file it keeps there without a
# screenshot: screen_file DIR, once the window is mapped at the screen's corner, sets what
# pixel, counts, wrong_box and click need. XWD, 32 bits a pixel, blue green red in that order.
screen_file() {
    local height
    fb=$1/Xvfb_screen0
    height=$(timeout 5 xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p')
    menu_bar=$((height - CLIENT_HEIGHT))
    bytes_per_line=$(xwd_word 48)
    pixels=$(($(xwd_word 0) + $(xwd_word 76) * 12))
}
xwd_word() { od -An -tu4 --endian=big -j "$1" -N 4 "$fb" | tr -d ' '; }
# pixel X Y: "r,g,b" at client point (X, Y).
pixel() {
    od -An -tu1 -j $((pixels + (menu_bar + $2) * bytes_per_line + $1 * 4)) -N 3 "$fb" |
        awk '{ print $3 "," $2 "," $1 }'
}
# fingerprint LEFT RIGHT: of the pixels from x LEFT to RIGHT at the height of the count boxes.
fingerprint() {
    od -An -v -tx1 -w"$bytes_per_line" -j $((pixels + (menu_bar + 494) * bytes_per_line)) \
        -N $((39 * bytes_per_line)) "$fb" | cut -c $(($1 * 12 + 1))-$(($2 * 12)) | md5sum
}
counts() { fingerprint 566 721; } # the right and wrong count boxes
wrong_box() { fingerprint 672 721; }
# click X Y: at a client point. A move to where the pointer already is would wait for a motion
# event that never comes.
click() {
    local at
    at=$(timeout 5 xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ')
    if [ "$at" != "$1 $(($2 + menu_bar)) " ]; then
        timeout 5 xdotool mousemove --sync "$1" $(($2 + menu_bar)) || fail "cannot move to $1,$2"
    fi
    timeout 5 xdotool click 1 || fail "cannot click at $1,$2"
}
# The id of the result box while it is open.
result_box() { timeout 5 xdotool search --onlyvisible --name '^Resultat:$' 2>/dev/null | head -n 1; }

# For the tests over a private JACK server (source scripts/jack-lib.sh first), named $e2e_name in
# their messages: jack_e2e_prepare makes $work and, at exit, ends the program ($program_pid), the
# helper, the X server and jackd and removes $work; and it defines fail MESSAGE, which prints the
# logs in $work named in $e2e_logs, and whether the X server had ended, and exits 1.
jack_e2e_prepare() {
    work=$(mktemp -d)
    program_pid=
    helper_pid=
    trap jack_e2e_stop EXIT
    # Defined here, so that the other tests keep their own.
    fail() {
        echo "$e2e_name: FAIL: $*" >&2
        if [ -n "${xvfb_pid:-}" ] && ! kill -0 "$xvfb_pid" 2>/dev/null; then
            echo "$e2e_name: the X server ($DISPLAY) had ended" >&2
        fi
        for f in $e2e_logs; do
            if [ -s "$work/$f" ]; then
                echo "--- $f ---" >&2
                cat "$work/$f" >&2
            fi
        done
        exit 1
    }
}
jack_e2e_stop() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    exec 3>&- 4<&-
    if [ -n "$helper_pid" ]; then
        kill "$helper_pid" 2>/dev/null
        wait "$helper_pid" 2>/dev/null
    fi
    xvfb_stop
    jackd_stop
    rm -rf "$work"
}
# jack_e2e_helper NAME COMMAND...: starts the test's JACK client, which takes commands on
# descriptor 3 and answers on 4, its errors in $work/NAME.log. say COMMAND... sets reply to its
# answer, waiting at most $helper_wait seconds.
jack_e2e_helper() {
    helper_name=$1
    shift
    mkfifo "$work/$helper_name.in" "$work/$helper_name.out"
    "$@" <"$work/$helper_name.in" >"$work/$helper_name.out" 2>"$work/$helper_name.log" &
    helper_pid=$!
    exec 3>"$work/$helper_name.in" 4<"$work/$helper_name.out"
}
say() {
    echo "$*" >&3
    read -r -t "$helper_wait" reply <&4 || fail "no answer from $helper_name to: $*"
    case $reply in error*) fail "$helper_name: $reply (to: $*)" ;; esac
}
