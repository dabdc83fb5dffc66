# Shell functions and places for driving the real program under Xvfb as a user does; source it
# after scripts/xvfb-lib.sh. The functions use the caller's variables $window (the main window's
# id), $work (a scratch folder) and $program_pid (the program started in the caller's shell).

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
