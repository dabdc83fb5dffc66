#!/usr/bin/env bash
# The real program's command line, with no display at all: --help and --version answer on
# standard output with status 0, a mistyped option is refused in one line with status 2, and
# Qt's own options still reach Qt (here -platform offscreen, which needs no display, so the
# program keeps running until it is stopped).
#
#   command_line.sh <melvanda binary> <version>
set -uo pipefail
program=${1:?usage: command_line.sh <melvanda binary> <version>}
version=${2:?usage: command_line.sh <melvanda binary> <version>}
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "command_line: FAIL: $*" >&2
    failures=$((failures + 1))
}

# run EXPECTED_STATUS ARGUMENTS...: runs the program without a display for at most $limit
# seconds (status 124 when it was still running then); sets out and err.
limit=20
run() {
    local expected=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
        timeout "$limit" "$program" "$@" >"$work/out" 2>"$work/err" </dev/null
    local status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    [ "$status" -eq "$expected" ] || fail "melvanda $*: status $status, expected $expected; stderr: $err"
}

run 0 --help
[[ $out == "Usage: melvanda [OPTION]..."* ]] || fail "--help printed: $out"
grep -q -- '--version' "$work/out" || fail "--help does not list --version"
[ -z "$err" ] || fail "--help wrote to stderr: $err"

run 0 --version
[ "$out" = "melvanda $version" ] || fail "--version printed \"$out\", expected \"melvanda $version\""

run 2 --colour=blue
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "--colour=blue: not one line on stderr: $err"
[[ $err == *"'--colour'"*"melvanda --help"* ]] || fail "--colour=blue: $err"
[ -z "$out" ] || fail "--colour=blue wrote to stdout: $out"

run 2 --midi=
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "--midi=: not one line on stderr: $err"
[[ $err == *"'--midi'"*"melvanda --help"* ]] || fail "--midi=: $err"

# Qt reads the platform from the command line: with no display the window opens offscreen and
# the program runs until it is stopped. (It may still say that it has no sound device.)
limit=3
run 124 -platform offscreen -style Fusion --reverse
! grep -qi 'option\|display' "$work/err" || fail "with Qt's options the program said: $err"

[ "$failures" -eq 0 ] && echo "command_line: passed"
[ "$failures" -eq 0 ]
