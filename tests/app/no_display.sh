#!/usr/bin/env bash
# Without a display the program says so in one line on stderr and exits with status 1, whether
# no display is named or the one named does not answer.
#
#   no_display.sh <melvanda binary>
set -uo pipefail
program=${1:?usage: no_display.sh <melvanda binary>}
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
    local what=$1
    shift
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" XDG_RUNTIME_DIR="$work" timeout 20 "$program" \
        >"$work/out" 2>"$work/err" </dev/null
    local status=$?
    local lines
    lines=$(wc -l <"$work/err")
    if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || ! grep -q 'cannot open a display' "$work/err"; then
        echo "no_display: FAIL ($what): status $status, $lines lines on stderr:" >&2
        cat "$work/err" >&2
        failures=$((failures + 1))
    else
        echo "no_display: $what: $(cat "$work/err")"
    fi
}

check "no DISPLAY" -u DISPLAY
check "a DISPLAY that does not answer" DISPLAY=:239
check "xcb asked for by name" -u DISPLAY QT_QPA_PLATFORM=xcb
[ "$failures" -eq 0 ]
