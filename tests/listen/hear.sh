#!/usr/bin/env bash
# melvanda --hear FILE, the real program without a display: the notes of a WAV file rendered
# here, one line each with its onset; a file it cannot read costs one line and status 1.
#
#   hear.sh <melvanda binary> <render_notes binary>
set -uo pipefail
program=${1:?usage: hear.sh <melvanda binary> <render_notes binary>}
render=${2:?usage: hear.sh <melvanda binary> <render_notes binary>}
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "hear: FAIL: $*" >&2
    failures=$((failures + 1))
}

# A piano at 44.1 kHz and a choir at 48 kHz: "<onset ms> <note>" as render_notes played them.
RATE=44100 "$render" "$work/piano.wav" 0 80 36 48 60 72 85 >"$work/piano.expected" || fail "render_notes piano"
RATE=48000 "$render" "$work/choir.wav" 52 100 55 62 69 >"$work/choir.expected" || fail "render_notes choir"
printf 'not a sound\n' >"$work/text.wav"

# name | arguments | status | what stdout holds ("notes:FILE" for the notes in FILE) | stderr
while IFS='|' read -r name arguments status expected message; do
    # shellcheck disable=SC2086
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$program" $arguments >"$work/out" 2>"$work/err" </dev/null
    got=$?
    [ "$got" -eq "$status" ] || fail "$name: status $got, expected $status; stderr: $(cat "$work/err")"
    if [[ $expected == notes:* ]]; then
        [ -s "$work/err" ] && fail "$name: wrote to stderr: $(cat "$work/err")"
        # The same notes in the same order, each onset within 30 ms of the played one.
        paste -d' ' "$work/${expected#notes:}" "$work/out" | awk -v name="$name" '
            NF != 4 || $2 != $4 || $3 - $1 > 30 || $1 - $3 > 30 { bad = 1; print name ": played " $0 > "/dev/stderr" }
            END { exit bad }' || fail "$name: $(tr '\n' ',' <"$work/out")"
        [ "$(wc -l <"$work/out")" -eq "$(wc -l <"$work/${expected#notes:}")" ] ||
            fail "$name: heard $(wc -l <"$work/out") notes"
    else
        [ -s "$work/out" ] && fail "$name: wrote to stdout: $(cat "$work/out")"
        [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$name: not one line on stderr: $(cat "$work/err")"
        grep -qF -- "$message" "$work/err" || fail "$name: stderr lacks \"$message\": $(cat "$work/err")"
    fi
done <<TABLE
piano|--hear $work/piano.wav|0|notes:piano.expected|
choir|--hear=$work/choir.wav|0|notes:choir.expected|
missing|--hear $work/none.wav|1||'$work/none.wav' cannot be opened
not a WAV file|--hear $work/text.wav|1||'$work/text.wav' is not a WAV file
a directory|--hear $work|1||is not a regular file
no file named|--hear|2||'--hear' needs a value
TABLE

[ "$failures" -eq 0 ] && echo "hear: passed"
[ "$failures" -eq 0 ]
