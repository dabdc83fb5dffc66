# Shell functions for running the program on a private X server; source this file.
#
#   xvfb_start DIR [WxH] [ARG...]
#                       starts Xvfb with a screen of WxH pixels (default 1024x768) on a display
#                       number it picks itself (-displayfd: no race with other servers starting
#                       at the same time), keeps its log in DIR, exports DISPLAY once the server
#                       answers and sets xvfb_pid; returns 1 with the server's log on stderr when
#                       it does not start. The server does not reset when its last client leaves
#                       (-noreset): a client connecting during the reset that follows the
#                       readiness check is refused. ARGs go to Xvfb.
#   xvfb_stop           ends that server
#   melvanda_window PID prints the id of the program's main window once it is mapped; returns 1
#                       when the process PID ends first or no window shows within 5 s
#
# Every X client call is wrapped in timeout: xwininfo and xdotool can wait forever on a bad id.

xvfb_pid=

xvfb_start() {
    local dir=$1 size=1024x768 _ n
    shift
    if [[ ${1:-} =~ ^[0-9]+x[0-9]+$ ]]; then
        size=$1
        shift
    fi
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" 3>"$dir/display" \
        2>"$dir/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 50); do
        n=$(cat "$dir/display" 2>/dev/null)
        if [ -n "$n" ] && timeout 5 xdpyinfo -display ":$n" >/dev/null 2>&1; then
            export DISPLAY=":$n"
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
    return 1
}

xvfb_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    fi
    return 0
}

# Qt's helper windows carry other class names, so the class name finds the main window; of the
# windows with that class, it is the one on screen (a window scaled down to fit a small screen
# keeps its full-size content in an unmapped window of its own).
melvanda_window() {
    local pid=$1 _ id
    for _ in $(seq 50); do
        for id in $(timeout 5 xdotool search --classname '^melvanda$' 2>/dev/null); do
            if timeout 5 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
                echo "$id"
                return 0
            fi
        done
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# stable_screenshot WINDOW DIR OUT: start-up draws the staff and the answer panel after the
# window is shown, so the picture is taken once two screenshots in a row agree (at most 5 s);
# scratch files go to DIR.
stable_screenshot() {
    local window=$1 dir=$2 out=$3 previous='' i
    for i in $(seq 20); do
        sleep 0.25
        timeout 5 import -window "$window" "$dir/shot$i.png" || return 1
        if [ -n "$previous" ] &&
            [ "$(compare -metric AE "$previous" "$dir/shot$i.png" null: 2>&1)" = 0 ]; then
            break
        fi
        previous=$dir/shot$i.png
    done
    cp "$dir/shot$i.png" "$out"
}
