#!/usr/bin/env bash
# The manual page renders without a warning from groff and lists every option that --help lists,
# so that an option added to the program cannot be left out of the page.
#
#   manual_page.sh <melvanda binary> <melvanda.1>
set -uo pipefail
program=${1:?usage: manual_page.sh <melvanda binary> <melvanda.1>}
page=${2:?usage: manual_page.sh <melvanda binary> <melvanda.1>}
failures=0
fail() {
    echo "manual_page: FAIL: $*" >&2
    failures=$((failures + 1))
}

export LC_ALL=C.UTF-8
warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
text=$(groff -k -man -Tutf8 -P-cbou "$page" 2>/dev/null)
# The OPTIONS section, up to the next heading.
options=$(awk '/^OPTIONS/ { on = 1; next } /^[A-Z]/ { on = 0 } on' <<<"$text")
[ -n "$options" ] || fail "the page has no OPTIONS section"

# "  -h, --help     ..." and "      --midi=VALUE  ...": the options block of --help.
help=$(env -u DISPLAY "$program" --help) || fail "melvanda --help failed"
listed=$(awk '/^Options:/ { on = 1; next } /^$/ { on = 0 } on' <<<"$help" |
    grep -oE '^ +(-[A-Za-z], )?--[a-z][a-z-]*' | sed 's/^ *//')
[ -n "$listed" ] || fail "found no options in --help"
while read -r option; do
    [ -n "$option" ] || continue
    grep -qF -- "$option" <<<"$options" || fail "the page's OPTIONS lack \"$option\""
done <<<"$listed"

[ "$failures" -eq 0 ] && echo "manual_page: $(wc -l <<<"$listed") options of --help are on the page"
[ "$failures" -eq 0 ]
