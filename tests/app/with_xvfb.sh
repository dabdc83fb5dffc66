#!/usr/bin/env bash
# Runs a command on the xcb platform against a private Xvfb, and ends the server afterwards:
#
#   with_xvfb.sh <command> [arguments...]
set -uo pipefail
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do
    n=$(cat "$work/display" 2>/dev/null)
    if [ -n "$n" ] && timeout 5 xdpyinfo -display ":$n" >/dev/null 2>&1; then
        break
    fi
    n=
    sleep 0.1
done
if [ -z "$n" ]; then
    echo "with_xvfb: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    exit 1
fi
DISPLAY=":$n" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work "$@"
