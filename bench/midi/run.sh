#!/usr/bin/env bash
# MIDI keys in figures, as rows of the README's speed table:
#
#   bash bench/midi/run.sh BUILD [keys, default 500] [idle seconds, default 10]
#
# BUILD is a release build with midi_bench, jack_keys and the program. For each JACK period (64
# and 256 frames at 48 kHz, on a private jackd's dummy driver in a private /dev/shm):
#   - midi_bench: key sent to the frame with the verdict on the real window, beside JACK's own
#     delivery to a bare client in the same run; a triad's last key held down with the others
#     to the frame with its verdict; and a keyboard plugged in until it is heard;
#   - the program's idle CPU with the MIDI service listening to one keyboard and no key pressed,
#     beside an idle JACK client with one MIDI input port, the floor any program listening to
#     JACK MIDI pays (JACK wakes every client with a process callback in every period).
# Then, without any MIDI system, the program's idle CPU with the MIDI service looking for one,
# beside --midi=none. Needs a display (DISPLAY, QT_QPA_PLATFORM) as bench/run.sh sets it up.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../../scripts/jack-lib.sh"
build=$(cd "${1:?usage: bench/midi/run.sh BUILD [keys] [idle seconds]}" && pwd)
keys=${2:-500}
seconds=${3:-10}
data=$(cd "$here/../../data" && pwd)

jack_private_shm "${BASH_SOURCE[0]}" "$@"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    jackd_stop
    rm -rf "$work"
}
trap cleanup EXIT

# cpu_ns PID: nanoseconds on a CPU, all threads of the process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { print sum + 0 }'; }
# idle_percent PID...: each process's CPU while idle, in per cent of one core: the median of five
# spells that share the idle seconds (other work on the machine comes in bursts).
idle_percent() {
    local spell before=() all=() pid i
    spell=$(awk -v s="$seconds" 'BEGIN { print s / 5 }')
    for _ in 1 2 3 4 5; do
        before=()
        for pid in "$@"; do before+=("$(cpu_ns "$pid")"); done
        sleep "$spell"
        i=0
        for pid in "$@"; do
            all[$i]+="$(awk -v a="${before[$i]}" -v b="$(cpu_ns "$pid")" -v s="$spell" \
                'BEGIN { printf "%.3f", (b - a) / (s * 1e7) }') "
            i=$((i + 1))
        done
    done
    for i in "${!all[@]}"; do
        tr ' ' '\n' <<<"${all[$i]}" | grep . | sort -n | sed -n 3p
    done
}
start_program() {
    (cd "$data" && exec "$build/src/melvanda" "$@") >"$work/program.log" 2>&1 &
    pids+=($!)
    program=$!
}
stop_all() {
    exec 5>&- 6>&-
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    pids=()
}
# jack_client NAME COMMAND FD: a jack_keys client named NAME, given COMMAND ("port out" for a
# keyboard, "input in" for a listener), then fed on descriptor FD; its PID in client_pid.
jack_client() {
    rm -f "$work/$1.in"
    mkfifo "$work/$1.in"
    "$build/tests/midi/jack_keys" "$1" <"$work/$1.in" >"$work/$1.out" 2>&1 &
    pids+=($!)
    client_pid=$!
    eval "exec $3>\"\$work/\$1.in\""
    echo "$2" >&"$3"
}
field() { sed -nE "s/^$2 +median +([0-9.]+) ms +p99 +([0-9.]+) ms.*/\\$3/p" "$1"; }
settled=3 # seconds for the program's start-up work (the key sounds) to finish

rows=()
for period in 64 256; do
    jackd_start "$work" "$period"
    "$build/bench/midi/midi_bench" "$keys" >"$work/bench.txt"
    cat "$work/bench.txt" >&2
    # A fresh server: without real-time scheduling on a busy machine, a client closing at a
    # small period (as the plugged-in keyboards do) can leave jackd waiting on it for good.
    jackd_stop
    jackd_start "$work" "$period"

    jack_client keys "port out" 5
    jack_client floor "input in" 6
    floor=$client_pid
    start_program
    # Asked of the keyboard itself: every other client that comes and goes disturbs the server.
    echo "connected out 10" >&5
    for _ in $(seq 220); do
        grep -q '^connected' "$work/keys.out" && break
        sleep 0.05
    done
    grep -q '^connected' "$work/keys.out" || { echo "the program did not connect" >&2; exit 1; }
    sleep "$settled"
    read -r program_idle floor_idle < <(idle_percent "$program" "$floor" | paste -sd ' ' -)
    stop_all
    jackd_stop

    f=$work/bench.txt
    ok=$(awk -v a="$(field "$f" 'added by the program' 1)" 'BEGIN { print (a < 1) ? "met" : "MISSED" }')
    rows+=("| MIDI key to the verdict's frame, JACK period $period (ms) | median $(field "$f" 'key to verdict frame' 1), p99 $(field "$f" 'key to verdict frame' 2) | JACK's own delivery median $(field "$f" 'JACK delivery' 1), p99 $(field "$f" 'JACK delivery' 2); added median $(field "$f" 'added by the program' 1), goal < 1 | $ok |")
    ok=$(awk -v a="$(field "$f" "chord's last key to verdict" 1)" 'BEGIN { print (a <= 10) ? "met" : "MISSED" }')
    rows+=("| a triad held on MIDI keys: its last key to the verdict's frame, JACK period $period (ms) | median $(field "$f" "chord's last key to verdict" 1), p99 $(field "$f" "chord's last key to verdict" 2) | added by the program median $(field "$f" 'added by the program, chord' 1), p99 $(field "$f" 'added by the program, chord' 2); goal: median ≤ 10 | $ok |")
    plug=$(sed -nE 's/^keyboard plugged in +median +([0-9.]+) ms.*max +([0-9.]+) .*/median \1, max \2/p' "$f")
    plug_max=$(sed -nE 's/^keyboard plugged in.*max +([0-9.]+) .*/\1/p' "$f" |
        awk -v m="${plug_max:-0}" '{ print ($1 > m) ? $1 : m }')
    hot_plug+=("$period: $plug")
    # A floor of nothing means the server had stopped running its periods: no figure then.
    ok=$(awk -v a="$program_idle" -v b="$floor_idle" \
        'BEGIN { print (b < 0.01) ? "jackd stalled, run again" : (a - b < 0.5) ? "met" : "MISSED" }')
    rows+=("| idle CPU, listening to a JACK keyboard, period $period (% of a core) | $program_idle | an idle JACK client with one MIDI input $floor_idle; goal: under 0.5 more | $ok |")
done

start_program
sleep "$settled"
read -r with_midi < <(idle_percent "$program")
stop_all
start_program --midi=none
sleep "$settled"
read -r without_midi < <(idle_percent "$program")
stop_all
ok=$(awk -v a="$with_midi" 'BEGIN { print (a < 0.5) ? "met" : "MISSED" }')
rows+=("| idle CPU, no MIDI system (% of a core) | $with_midi | --midi=none $without_midi; goal < 0.5 | $ok |")
ok=$(awk -v a="$plug_max" 'BEGIN { print (a <= 1000) ? "met" : "MISSED" }')
rows+=("| keyboard plugged in to heard (ms) | period ${hot_plug[0]}; period ${hot_plug[1]} | goal ≤ 1000 | $ok |")
printf '%s\n' "${rows[@]}"
