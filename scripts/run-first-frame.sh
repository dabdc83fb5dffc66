#!/usr/bin/env bash
# The README's first command, `bash scripts/run.sh`, tried by CI as far as a program window that
# has drawn its first frame on a private X server, then closed as a user closes it ("Arkiv" >
# "Avsluta" with the keyboard).
#
# On a fresh machine the X server and the tools that look at the window are among what run.sh
# installs, so run.sh runs twice: first with --version, which installs, builds and starts the
# program once without a window; then under Xvfb, where it finds everything in place.
# Not under set -e: the driving functions (tests/app/drive-lib.sh) expect failing commands.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

die() {
    echo "run-first-frame: FAIL: $*" >&2
    [ -s "${work:-}/program.log" ] && echo "--- program output ---" >&2 && cat "$work/program.log" >&2
    exit 1
}

. scripts/xvfb-lib.sh
work=$(mktemp -d)
bash scripts/run.sh --version | tee "$work/version" || die "bash scripts/run.sh --version failed"
grep -q '^melvanda [0-9]' "$work/version" || die "bash scripts/run.sh --version printed no version"
program_pid=
window=
stop() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}
trap stop EXIT
. tests/app/drive-lib.sh
xvfb_start "$work" || die "no X server"
XDG_RUNTIME_DIR=$work bash scripts/run.sh >"$work/program.log" 2>&1 </dev/null &
program_pid=$!

# run.sh looks for missing packages and brings the build up to date before the window comes.
for _ in $(seq 120); do
    window=$(melvanda_window "$program_pid") && break
    kill -0 "$program_pid" 2>/dev/null || die "bash scripts/run.sh ended before showing a window"
done
[ -n "$window" ] || die "no window within 10 minutes"
stable_screenshot "$window" "$work" "$work/frame.png" || die "no screenshot of the window"
colours=$(convert "$work/frame.png" -format %k info:)
[ "${colours:-0}" -ge 8 ] || die "the window shows $colours colours: nothing drawn"
echo "run-first-frame: window $window on $DISPLAY drawn ($colours colours)"

press alt+a
sleep 0.3
press a
wait_exit 20
[ "$exit_status" = 0 ] || die "after Arkiv > Avsluta: $exit_status"
echo "run-first-frame: closed through Arkiv > Avsluta"
