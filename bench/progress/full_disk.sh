#!/usr/bin/env bash
# Answers kept on a nearly full disk, measured on real file systems: a tmpfs of its own for each
# run, in a private mount namespace (needs root), with 64 KB and 1 MB free; and one that is full
# but for 20 KB until a filler file on it is removed after a third of the answers.
#
#   bash bench/progress/full_disk.sh [BUILD DIR, default build/release] [ANSWERS, default 400]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
answers=${2:-400}
bench=$build/bench/progress/full_disk_bench
if [ "$(id -u)" -ne 0 ]; then
    echo "full_disk.sh: mounting a small file system needs root; not measured" >&2
    exit 0
fi
run() {  # run <label> <tmpfs size> <filler KB or 0>
    unshare -m bash -c '
        set -e
        dir=$(mktemp -d)
        mount -t tmpfs -o size="$2",mode=0700 melvanda-full "$dir"
        args=()
        if [ "$3" -gt 0 ]; then
            dd if=/dev/zero of="$dir/filler" bs=1K count="$3" status=none 2>/dev/null || true
            args=(--free "$dir/filler" $(( $4 / 3 )))
        fi
        printf "%-34s %s\n" "$1" "$("$5" "$dir" "$4" "${args[@]}" 2>/dev/null)"
        umount "$dir"
        rmdir "$dir"
    ' run "$1" "$2" "$3" "$answers" "$bench"
}
run "64 KB free" 64k 0
run "1 MB free" 1m 0
run "20 KB free, then 1 MB freed" 1044k 1024
