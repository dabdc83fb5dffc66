#!/usr/bin/env bash
# Runs the monkey (monkey.cpp) against the test build of the program on a private X server:
#
#   monkey.sh <monkey> <melvanda_observed> [--screen WxH] [monkey options: --seed N
#             --actions N --seconds S --bound S]
#
# The screen is 1024x768 unless named; a smaller one shows the window scaled down. Sounds go to
# ALSA's null device, which takes them at once, so clicks exercise the whole sound path without a
# sound card. The program runs in an empty directory and so uses its built-in clef pictures. A
# sanitizer report in the program's output fails the run as well.
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/xvfb-lib.sh"

driver=${1:?usage: monkey.sh <monkey> <melvanda_observed> [--screen WxH] [monkey options]}
program=${2:?usage: monkey.sh <monkey> <melvanda_observed> [--screen WxH] [monkey options]}
shift 2
screen=1024x768
if [ "${1:-}" = --screen ]; then
    screen=$2
    shift 2
fi
driver=$(cd "$(dirname "$driver")" && pwd)/$(basename "$driver")
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start "$work" "$screen" || exit 1
echo 'pcm.!default { type null }' >"$work/alsa.conf"
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/alsa.conf
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
unset QT_SCALE_FACTOR
# A sanitizer build reports leaks, but not the lifetime allocations of system libraries.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir "$work/run"
cd "$work/run" || exit 1

"$driver" --program "$program" --log "$work/program.log" "$@"
status=$?
if grep -q -E 'Sanitizer|runtime error:' "$work/program.log"; then
    echo "monkey: FAIL: the program reported a sanitizer error"
    status=1
fi
if [ "$status" -ne 0 ]; then
    echo "--- program output (last 60 lines) ---"
    tail -n 60 "$work/program.log"
fi
exit "$status"
