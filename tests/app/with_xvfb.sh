#!/usr/bin/env bash
# Runs a command on the xcb platform against a private Xvfb, and ends the server afterwards:
#
#   with_xvfb.sh <command> [arguments...]
set -uo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/xvfb-lib.sh"
work=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$work"' EXIT
xvfb_start "$work" || exit 1
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work "$@"
