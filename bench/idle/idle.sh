#!/usr/bin/env bash
# Idle cost of the real program: CPU time and wake-ups over a stretch in which nothing happens.
#
#   bash bench/idle/idle.sh PROGRAM [seconds, default 20]
#
# Starts PROGRAM on the display the environment names, with no sound device (ALSA's
# configuration is a missing file) and no MIDI system, waits until its window shows and its
# start-up has settled, then reads from /proc the time on a CPU of each of its threads (the
# scheduler's own count, in nanoseconds) and their context switches (each a wake-up) at the start
# and end of the stretch. Prints the table rows, each beside its goal.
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

# Each thread's id, nanoseconds on a CPU, and voluntary and involuntary switches.
sample() {
    for task in /proc/"$pid"/task/*; do
        echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat")" \
            "$(awk '/ctxt_switches/ { s += $2 } END { print s }' "$task/status")"
    done 2>/dev/null | sort
}
sample >"$work_idle/s0"
sleep "$seconds"
sample >"$work_idle/s1"
# Over the threads there at both ends.
read -r cpu_ms wakeups < <(join "$work_idle/s0" "$work_idle/s1" |
    awk '{ ns += $4 - $2; w += $5 - $3 } END { printf "%.3f %d\n", ns / 1e6, w }')
threads=$(wc -l <"$work_idle/s1")
met() { awk -v a="$1" 'BEGIN { print (a == 0) ? "met" : "MISSED" }'; }
echo "| CPU time idle over ${seconds} s, no sound device, no MIDI system (ms) | $cpu_ms | 0 | $(met "$cpu_ms") |"
echo "| wake-ups idle over ${seconds} s, all $threads threads | $wakeups | 0 (no timer while nothing changes) | $(met "$wakeups") |"
