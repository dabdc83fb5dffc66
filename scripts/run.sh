#!/usr/bin/env bash
# Installs what is missing, builds MELVANDA in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target melvanda -j"$(nproc)"
exec ./build/release/src/melvanda "$@"
