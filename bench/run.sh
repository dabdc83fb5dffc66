#!/usr/bin/env bash
# Builds MELVANDA in Release and measures it against the toolkit's floor, printing one table:
# start-up beside a bare Qt Widgets window, answering latency, the key sounds, and memory.
# The window runs on a private Xvfb; ALSA's default device is the null device, which takes the
# sounds as fast as they come, so the sound figures are the program's own.
#
#   bash bench/run.sh [start-up runs, default 15] [clicks, default 1000]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
clicks=${2:-1000}
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" \
    --target bench_startup bench_startup_probe bench_bare_window answer_bench sound_bench >/dev/null

. scripts/xvfb-lib.sh
work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start "$work"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
echo 'pcm.!default { type null }' >"$work/alsa.conf"
export ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/alsa.conf

bin=build/release/bench
"$bin/startup/bench_startup" "$runs" >"$work/startup.txt"
"$bin/answer/answer_bench" "$clicks" >"$work/answer.txt"
"$bin/sound/sound_bench" default >"$work/sound.txt"

# field <file> <line pattern> <word after which the number stands>
field() { grep -m1 -- "$2" "$1" | sed -E "s/.*$3 +([0-9.]+).*/\1/"; }
read -r _ _ start_program _ start_bare _ start_ratio _ _ < <(grep 'startup-ms program' "$work/startup.txt")
read -r _ _ start_text _ text_ratio < <(grep 'startup-ms bare-with-text' "$work/startup.txt")
read -r _ _ mem_program _ mem_bare _ mem_diff < <(grep peak-mb "$work/startup.txt")
right_median=$(field "$work/answer.txt" 'right answer' median)
right_p99=$(field "$work/answer.txt" 'right answer' p99)
wrong_median=$(field "$work/answer.txt" 'wrong answer' median)
wrong_p99=$(field "$work/answer.txt" 'wrong answer' p99)
sf_load=$(field "$work/sound.txt" 'SoundFont load' median)
first_play=$(field "$work/sound.txt" 'first click after start-up' median)
cached_play=$(field "$work/sound.txt" 'cached keys' median)
sound_mem=$(sed -nE 's/.*with every key cached \(\+([0-9.]+) MiB\).*/\1/p' "$work/sound.txt")

ok() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "met" : "MISSED" }'; }
cat <<TABLE
| figure | MELVANDA | floor or goal | |
|---|---|---|---|
| start-up to first complete frame, median of $runs (ms) | $start_program | bare window $start_bare; ratio $start_ratio, goal ≤ 1.25 | $(ok "$start_ratio" 1.25) |
| the same beside a bare window with one line of text (ms) | $start_program | $start_text; ratio $text_ratio | |
| right answer, press to frame with the next note (µs) | median $right_median, p99 $right_p99 | median < 2000 | $(ok "$right_median" 2000) |
| wrong answer, press to frame with the new count (µs) | median $wrong_median, p99 $wrong_p99 | median < 2000 | $(ok "$wrong_median" 2000) |
| SoundFont load, median (ms) | $sf_load | after the first frame | |
| play call to first sample, first click after start-up (ms) | $first_play | ≤ 5 | $(ok "$first_play" 5) |
| play call to first sample, cached (ms) | $cached_play | ≤ 1 | $(ok "$cached_play" 1) |
| peak memory after 20 notes with sound (MB) | $mem_program (+$mem_diff) | bare window $mem_bare; goal ≤ +40 | $(ok "$mem_diff" 40) |
| memory the sound service adds, all keys cached (MiB) | $sound_mem | | |
TABLE
bash scripts/build-web.sh build/site >/dev/null
node bench/web/bench.mjs build/site "$start_program" "$right_median"
echo
echo "Machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo)," \
    "$(sed -nE 's/^model name\s*:\s*//p' /proc/cpuinfo | head -n1); Xvfb, Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6)."
