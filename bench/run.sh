#!/usr/bin/env bash
# Builds MELVANDA in Release and measures it against the toolkit's floor, printing one table:
# start-up beside a bare Qt Widgets window, answering latency, the key sounds, memory (with the
# system's SoundFont, with FluidR3_GM fetched for the purpose, and with no sound device), the
# idle cost, MIDI keys over JACK beside JACK's own delivery (bench/midi/run.sh), notes heard
# through the microphone (bench/listen, by family on a development set of sources and a held-out
# set of others, bench/listen/sources.sh; and by the
# real program over JACK, in its end-to-end test, whose sound device is JACK) and the browser
# page (bench/web/bench.mjs), with a history of 100,000 kept answers made by bench/progress.
# Answers are measured kept and none kept in the same run, on both. The window runs on a private
# Xvfb; ALSA's default device is the
# null device, which takes the sounds as fast as they come, so the sound figures are the
# program's own.
#
#   bash bench/run.sh [start-up runs, default 15] [clicks, default 1000]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
clicks=${2:-1000}
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" \
    --target bench_startup bench_startup_probe bench_bare_window answer_bench sound_bench \
    melvanda melvanda-keysounds midi_bench jack_keys listen_bench render_notes progress_bench jack_player \
    full_disk_bench chords_bench >/dev/null
fluidr3=$(bash bench/startup/fluidr3.sh build/release/bench-data)
listen_data=$(bash bench/listen/sources.sh build/release/bench-data)

. scripts/xvfb-lib.sh
work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start "$work"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
echo 'pcm.!default { type null }' >"$work/alsa.conf"
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/alsa.conf

bin=build/release/bench
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
"$bin/startup/bench_startup" "$runs" "${fluidr3:-}" >"$work/startup.txt"
"$bin/answer/answer_bench" "$clicks" >"$work/answer.txt"
"$bin/sound/sound_bench" default >"$work/sound.txt"
bash bench/midi/run.sh build/release >"$work/midi.txt" 2>"$work/midi-detail.txt"
"$bin/listen/listen_bench" --summary --data "$listen_data" >"$work/listen.txt"
"$bin/chords/chords_bench" ${fluidr3:+"$fluidr3/FluidR3_GM.sf2"} >"$work/chords.txt"
# The real program hearing piano notes over JACK, its own key sounds coming back (the test).
mic_e2e=$(bash tests/listen/microphone_jack_e2e.sh build/release/src/melvanda \
    build/release/tests/listen/jack_player 2>&1 | sed -n 's/.*to verdict on screen, median: //p')

ok() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "met" : "MISSED" }'; }
# field <file> <line pattern> <word after which the number stands>
field() { grep -m1 -- "$2" "$1" | sed -E "s/.*$3 +([0-9.]+).*/\1/"; }
read -r _ _ start_program _ start_bare _ start_ratio _ _ < <(grep 'startup-ms program' "$work/startup.txt")
read -r _ _ start_text _ text_ratio < <(grep 'startup-ms bare-with-text' "$work/startup.txt")
read -r _ _ mem_program _ mem_bare _ mem_diff _ mem_helper < <(grep 'peak-mib program' "$work/startup.txt")
system_font=$(basename "$(readlink -f /usr/share/sounds/sf2/default-GM.sf2)" .sf2)
read -r _ _ mem_nodev _ nodev_diff < <(grep 'peak-mib no-device' "$work/startup.txt")
fluidr3_row="| peak memory, the same with FluidR3_GM as the system's SoundFont (MiB) | not measured: fluid-soundfont-gm could not be fetched | goal ≤ +15 | MISSED |"
if [ -n "$fluidr3" ]; then
    read -r _ _ mem_fr3 _ fr3_diff _ fr3_helper < <(grep 'peak-mib other-soundfont' "$work/startup.txt")
    fluidr3_row="| peak memory, the same with FluidR3_GM as the system's SoundFont (MiB) | $mem_fr3 (+$fr3_diff) | goal ≤ +15 | $(ok "$fr3_diff" 15) |
| the key sound helper's own peak, $system_font / FluidR3_GM (MiB) | $mem_helper / $fr3_helper | a process of its own that ends once every key is rendered | |"
fi
for answer in right wrong; do
    for kept in 'answers kept' 'none kept'; do
        name=${answer}_${kept%% *}
        printf -v "${name}_median" %s "$(field "$work/answer.txt" "$answer answer, $kept" median)"
        printf -v "${name}_p99" %s "$(field "$work/answer.txt" "$answer answer, $kept" p99)"
    done
done
sf_load=$(field "$work/sound.txt" 'SoundFont load' median)
first_play=$(field "$work/sound.txt" 'first click after start-up' median)
cached_play=$(field "$work/sound.txt" 'cached keys' median)
sound_mem=$(sed -nE 's/.*with every key cached \(\+([0-9.]+) MiB\).*/\1/p' "$work/sound.txt")
# Answers kept on small file systems of their own (root only; otherwise not measured).
bash bench/progress/full_disk.sh build/release 400 >"$work/full-disk.txt"
kept_on() { sed -nE "s/^$1 +answers ([0-9]+) kept ([0-9]+) unsaved-at-quit ([0-9]+).*/\2 (\3 told at quit)/p" "$work/full-disk.txt"; }

# Struck chords on the held-out sets from MIDI 48 up (its row's columns: judged complete, a
# left-out note caught, a wrong key caught), their onset to verdict, and a stack's drawing.
held_out=$(grep -m1 -E '^\| held-out sets, all +\| >= 48' "$work/chords.txt" |
    awk -F'|' '{ gsub(/ /, ""); print $5 " / " $7 " / " $9 }')
read -r strike_median strike_p99 < <(sed -nE 's/.*MIDI >= 48 median ([0-9.]+), p99 ([0-9.]+).*/\1 \2/p' "$work/chords.txt")
read -r draw_single draw_stack < <(sed -nE 's/.*with its sharp ([0-9.]+) \/ [0-9.]+; a four-note stack with four signs ([0-9.]+) .*/\1 \2/p' "$work/chords.txt")
draw_ratio=$(awk -v a="$draw_stack" -v b="$draw_single" 'BEGIN { printf "%.2f", a / b }')

cat <<TABLE
| figure | MELVANDA | floor or goal | |
|---|---|---|---|
| start-up to first complete frame, median of $runs (ms) | $start_program | bare window $start_bare; ratio $start_ratio, goal ≤ 1.25 | $(ok "$start_ratio" 1.25) |
| the same beside a bare window with one line of text (ms) | $start_program | $start_text; ratio $text_ratio, goal ≤ 1.15 | $(ok "$text_ratio" 1.15) |
| right answer, press to frame with the next note, answers kept (µs) | median $right_answers_median, p99 $right_answers_p99 | median < 2000 | $(ok "$right_answers_median" 2000) |
| right answer, the same with none kept (µs) | median $right_none_median, p99 $right_none_p99 | median < 2000 | $(ok "$right_none_median" 2000) |
| wrong answer, press to frame with the new count, answers kept (µs) | median $wrong_answers_median, p99 $wrong_answers_p99 | median < 2000 | $(ok "$wrong_answers_median" 2000) |
| wrong answer, the same with none kept (µs) | median $wrong_none_median, p99 $wrong_none_p99 | median < 2000 | $(ok "$wrong_none_median" 2000) |
| SoundFont load, median (ms) | $sf_load | after the first frame, in the key sound helper | |
| play call to first sample, first click after start-up (ms) | $first_play | ≤ 5 | $(ok "$first_play" 5) |
| play call to first sample, cached (ms) | $cached_play | ≤ 1 | $(ok "$cached_play" 1) |
| peak memory after start-up, rendering and 20 sounding notes, $system_font (MiB) | $mem_program (+$mem_diff) | bare window $mem_bare; goal ≤ +15 | $(ok "$mem_diff" 15) |
$fluidr3_row
| peak memory, the same with no sound device (MiB) | $mem_nodev (+$nodev_diff) | goal ≤ +15 | $(ok "$nodev_diff" 15) |
| memory the sound service adds, all keys cached (MiB) | $sound_mem | | |
| answers of 400 kept on a disk with 64 KB / 1 MB free, each written before the next | $(kept_on '64 KB free') / $(kept_on '1 MB free') | every answer the disk has room for; the rest told | |
$(bash bench/idle/idle.sh build/release/src/melvanda)
$(cat "$work/midi.txt")
$(cat "$work/listen.txt")
| struck chord, piano and guitar, MIDI ≥ 48, held-out sets: right judged complete / a left-out note caught / a wrong key caught | $held_out | | |
| struck chord, MIDI ≥ 48, all sets: the sound's onset to the verdict, median / p99 (ms) | $strike_median / $strike_p99 | ≤ 100 | $(ok "$strike_p99" 100) |
| a four-note stack with four signs drawn with the staff, beside a single note with its sharp, in one run, median (µs) | $draw_stack (single note $draw_single; ratio $draw_ratio) | the staff's present cost: ratio ≤ 2 | $(ok "$draw_ratio" 2) |
| a piano note played into the microphone over JACK to its verdict on screen, median (ms) | ${mic_e2e:-not measured: the end-to-end test did not pass} | a wrong verdict shows after its 0.5 s key sound | |
TABLE
bash scripts/build-web.sh build/site >/dev/null
heard_ms=$(grep -m1 'onset of the note to its answer' "$work/listen.txt" | cut -d'|' -f3 | sed -E 's/^ *([0-9.]+ \/ [0-9.]+).*/\1/')
"$bin/progress/progress_bench" --answers 100000 --days 365 --lines "$work/history.txt" >/dev/null
MELVANDA_BENCH_HISTORY=$work/history.txt node bench/web/bench.mjs build/site "$start_program" \
    "$right_answers_median" "$right_none_median" build/release/tests/listen/render_notes "$heard_ms"
echo
echo "Load average before the run: $load_before; after it: $(cut -d' ' -f1-3 /proc/loadavg)."
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo)," \
    "$(sed -nE 's/^model name\s*:\s*//p' /proc/cpuinfo | head -n1); Xvfb, Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6)."
