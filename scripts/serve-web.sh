#!/usr/bin/env bash
# Serves the site that scripts/build-web.sh built on http://127.0.0.1:8080/ for a local try:
#
#   scripts/serve-web.sh [folder] [port]      (default: build/site, 8080)
#
# Any static web server will do as well; this one needs only node.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
folder=${1:-$repo/build/site}
[ -f "$folder/index.html" ] || { echo "serve-web.sh: no site in $folder; build it with scripts/build-web.sh" >&2; exit 1; }
exec node "$repo/web/tools/serve.mjs" "$folder" "${2:-8080}"
