#!/usr/bin/env bash
# Idle cost of the real program: CPU time and wake-ups over a stretch in which nothing happens.
#
#   bash bench/idle/idle.sh PROGRAM [seconds, default 20]
#
# Starts PROGRAM on the display the environment names, with no sound device (ALSA's
# configuration is a missing file) and no MIDI system, waits until its window shows and its
# start-up has settled, then reads from /proc the CPU time of all its threads (utime + stime)
# and their context switches (each a wake-up) at the start and end of the stretch. Prints the
# table rows, each beside its goal.
set -euo pipefail
program=$1
seconds=${2:-20}
work_idle=$(mktemp -d)
. "$(dirname "$0")/../../scripts/xvfb-lib.sh"

ALSA_CONFIG_PATH=/nonexistent/melvanda-idle-no-device.conf "$program" >/dev/null 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work_idle"' EXIT
melvanda_window "$pid" >/dev/null || { echo "idle: the program's window did not show" >&2; exit 1; }
sleep 3

ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# Voluntary and involuntary switches of every thread, by thread id.
switches() {
    for task in /proc/"$pid"/task/*; do
        awk -v t="${task##*/}" '/ctxt_switches/ { s += $2 } END { print t, s }' "$task/status"
    done 2>/dev/null | sort
}
t0=$(ticks)
switches >"$work_idle/s0"
sleep "$seconds"
t1=$(ticks)
switches >"$work_idle/s1"
hz=$(getconf CLK_TCK)
cpu_ms=$(( (t1 - t0) * 1000 / hz ))
# Wake-ups of the threads there at both ends.
wakeups=$(join "$work_idle/s0" "$work_idle/s1" | awk '{ w += $3 - $2 } END { print w + 0 }')
threads=$(wc -l <"$work_idle/s1")
met() { [ "$1" -le "$2" ] && echo met || echo MISSED; }
echo "| CPU time idle over ${seconds} s, no sound device, no MIDI system (ms) | $cpu_ms | 0 | $(met "$cpu_ms" 0) |"
echo "| wake-ups idle over ${seconds} s, all $threads threads | $wakeups | 0 (no timer while nothing changes) | $(met "$wakeups" 0) |"
