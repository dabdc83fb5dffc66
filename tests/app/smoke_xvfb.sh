#!/usr/bin/env bash
# Smoke test of the real program on a real X server:
#
#   smoke_xvfb.sh <melvanda binary> [output directory] [working directory]
#
# Starts the program under a private Xvfb (no window manager, so no decorations and no focus
# handling but ours), checks the main window's title, size and place, saves a screenshot as
# smoke_xvfb.png in the output directory, and ends the program through "Arkiv" > "Avsluta" with
# the keyboard, as a user would. Every X client call is wrapped in timeout: xwininfo and xdotool
# can wait forever on a bad window id.
#
# Needs: xvfb, x11-utils, xdotool, imagemagick.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/drive-lib.sh"

program=${1:?usage: smoke_xvfb.sh <melvanda binary> [output directory] [working directory]}
outdir=${2:-.}
# data/, where the program finds the clef pictures by their bare names, unless another is given.
workdir=${3:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../data" && pwd)}

# The window's client area is 11850 x 8205 twips at 15 twips per pixel.
readonly CLIENT_WIDTH=790

work=$(mktemp -d)
program_pid=
window=
failures=0

log() { echo "smoke_xvfb: $*"; }
fail() {
    echo "smoke_xvfb: FAIL: $*" >&2
    failures=$((failures + 1))
}
abort() {
    fail "$*"
    if [ -s "$work/program.log" ]; then
        echo "--- program output ---" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
}

stop() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill "$program_pid" 2>/dev/null
        wait "$program_pid" 2>/dev/null
    fi
    xvfb_stop
    rm -rf "$work"
}
trap stop EXIT


# Runs the program on the xcb platform in the working directory.
start_program() {
    (
        cd "$workdir" || exit 127
        unset QT_SCALE_FACTOR
        # The answers are kept, and the export's dialog opens, in the scratch folder.
        export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work HOME=$work XDG_DATA_HOME=$work/data
        exec "$program"
    ) >"$work/program.log" 2>&1 &
    program_pid=$!
}

# Sets window to the id of the main window once it is on screen.
wait_window() {
    window=$(melvanda_window "$program_pid") && return 0
    if ! kill -0 "$program_pid" 2>/dev/null; then
        wait "$program_pid"
        abort "the program ended with status $? before showing its window"
    fi
    abort "no window with class name melvanda within 5 s"
}

# Prints "x y width height" of the window: its outer edges, menu bar included.
window_geometry() {
    local X Y WIDTH HEIGHT
    eval "$(timeout 5 xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    echo "$X $Y $WIDTH $HEIGHT"
}

# Clicks the left mouse button at (x, y) in pixels from the window's top-left corner.
click_at() {
    timeout 5 xdotool mousemove --window "$window" --sync "$1" "$2" click 1
}


[ -x "$program" ] || abort "no program at $program"
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
mkdir -p "$outdir"

xvfb_start "$work" || abort "no X server"
start_program
wait_window
log "window $window on $DISPLAY"

title=$(timeout 5 xdotool getwindowname "$window")
[ "$title" = MELVANDA ] || fail "title is \"$title\", expected \"MELVANDA\""

read -r x y width height < <(window_geometry)
log "window at ($x, $y), $width x $height"
if [ "$x" != 0 ] || [ "$y" != 0 ]; then
    fail "window at ($x, $y), expected the screen's top-left corner"
fi
[ "$width" = "$CLIENT_WIDTH" ] || fail "window is $width wide, expected $CLIENT_WIDTH"
menu_bar=$((height - CLIENT_HEIGHT))
if [ "$menu_bar" -lt 10 ] || [ "$menu_bar" -gt 50 ]; then
    fail "window is $height high: no room for a menu bar above a $CLIENT_HEIGHT pixel client area"
fi

stable_screenshot "$window" "$work" "$outdir/smoke_xvfb.png" || fail "no screenshot"
log "screenshot in $outdir/smoke_xvfb.png"

# An exercise with real clicks: start it, then try the keys of the range (C major draws only
# white keys) until the lamp turns green.
click_at "$START_BUTTON_X" $((START_BUTTON_Y + menu_bar))
sleep 0.3
answered=
clicks=0
for key in $(seq 12 28); do
    clicks=$((clicks + 1))
    click_at "$(white_key_x "$key")" $((WHITE_KEY_Y + menu_bar))
    sleep 0.2
    lamp=$(pixel_at "$LAMP_X" $((LAMP_Y + menu_bar)))
    case $lamp in
    0,255,0) answered=$key && break ;;
    255,0,0) ;;
    *) fail "the lamp is $lamp after a click on white key $key, expected green or red" && break ;;
    esac
done
if [ -n "$answered" ]; then
    log "answered the first note with white key $answered (lamp green)"
else
    fail "no white key of the range answered the first note"
fi

# "Arkiv" > "Exportera resultat…" (Alt+A, E), a name typed into the file dialog: every click was
# kept, one row each, the last one right.
press alt+a
sleep 0.3
press e
if dialog=$(timeout 10 xdotool search --sync --name '^Exportera resultat$' | head -n 1) &&
    timeout 5 xdotool windowfocus --sync "$dialog" && sleep 0.5 &&
    timeout 5 xdotool key --delay 50 ctrl+a && timeout 5 xdotool type --delay 50 export.csv &&
    timeout 5 xdotool key Return; then
    for _ in $(seq 50); do [ -s "$work/export.csv" ] && break; sleep 0.1; done
    rows=$(tail -n +2 "$work/export.csv" 2>/dev/null | tr -d '\r')
    if [ "$(head -c 7 "$work/export.csv" 2>/dev/null)" != $'\xef\xbb\xbftid;' ] ||
        [ "$(grep -c . <<<"$rows")" != "$clicks" ] || [ "$(grep -c ';ja;' <<<"$rows")" != 1 ] ||
        ! tail -n 1 <<<"$rows" | grep -q ';ja;'; then
        fail "the export does not hold the $clicks answers given: $(cat "$work/export.csv" 2>&1)"
    else
        log "the export holds the $clicks answers given"
    fi
else
    fail "no file dialog after Arkiv > Exportera resultat…"
fi

# "&Arkiv" opens with Alt+A; in the open menu A chooses "&Avsluta".
press alt+a
sleep 0.3
press a
wait_exit 20
case $exit_status in
0) log "ended through Arkiv > Avsluta with status 0" ;;
running) fail "still running 20 s after Arkiv > Avsluta" ;;
*) fail "ended with status $exit_status after Arkiv > Avsluta" ;;
esac

if [ "$failures" -gt 0 ]; then
    if [ -s "$work/program.log" ]; then
        echo "--- program output ---" >&2
        cat "$work/program.log" >&2
    fi
    exit 1
fi
log "passed"
