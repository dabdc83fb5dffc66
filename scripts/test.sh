#!/usr/bin/env bash
# Installs what is missing, builds MELVANDA and runs the whole test suite: the plain and widget
# tests, the real program under Xvfb, the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, a short fuzzing run of the WAV reader, and the browser page: the
# core's tests built with emscripten under node, then the site in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}

echo "== Debug build and tests"
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$jobs"
ctest --preset debug -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

if [ -x tests/sound/fuzz/run-fuzz.sh ] || [ -f tests/sound/fuzz/run-fuzz.sh ]; then
    echo "== Fuzzing the WAV reader"
    bash tests/sound/fuzz/run-fuzz.sh
fi

echo "== Browser: the core's tests built with emscripten, under node"
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j"$jobs"
ctest --preset wasm -j"$jobs"

echo "== Browser: the site, played in headless Chromium"
MELVANDA_NATIVE_PRESET=debug bash scripts/build-web.sh build/site
concurrency=()
node --test-concurrency=2 -e 0 2>/dev/null && concurrency=(--test-concurrency=2)
node --test "${concurrency[@]}" web/tests/*.test.mjs
