#!/usr/bin/env bash
# Checks the Debian package as a user gets it (CI runs this after the test suite):
#
#   bash scripts/check-package.sh [melvanda_*.deb]
#
# builds the package with scripts/package.sh unless one is given; runs lintian and the AppStream
# validator on it; installs it with apt; runs the installed program's smoke test under Xvfb from
# an empty working directory, where the clef pictures can only come from /usr/share/melvanda, and
# sees that it loaded them from there and played the SoundFont piano; checks --version, --help
# and the manual page; removes the package and checks that nothing of it is left behind.
#
# Needs root (apt); installs what it needs first. A melvanda package installed beforehand is
# removed.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
started=$SECONDS

log() { echo "check-package: $*"; }
die() {
    echo "check-package: FAIL: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || die "installing the package needs root"
bash scripts/install-deps.sh --packaging

work=$(mktemp -d)
installed_here=
cleanup() {
    if [ -n "$installed_here" ] && dpkg-query -W -f='${Status}' melvanda 2>/dev/null |
        grep -q 'install ok'; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq melvanda >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

if [ $# -ge 1 ]; then
    deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
    bash scripts/package.sh "$work/out" >&2
    deb=$(echo "$work"/out/melvanda_*.deb)
fi
[ -f "$deb" ] || die "no package at $deb"
package_version=$(dpkg-deb -f "$deb" Version)
version=${package_version%-*}
log "$(basename "$deb"), $(stat -c %s "$deb") bytes"

echo "== lintian"
# Lintian only warns that it runs as root.
lintian --fail-on error,warning --display-info "$deb" 2>&1 |
    { grep -v 'running with root privileges' || true; } ||
    die "lintian found errors or warnings"

echo "== AppStream metadata"
tree=$work/tree
dpkg-deb -x "$deb" "$tree"
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml ||
    die "appstreamcli rejects the metainfo"
appstreamcli validate-tree --no-net "$tree" || die "appstreamcli rejects the installed tree"
desktop-file-validate "$tree/usr/share/applications/melvanda.desktop" ||
    die "desktop-file-validate rejects the desktop entry"

echo "== apt install"
if dpkg-query -W -f='${Status}' melvanda 2>/dev/null | grep -q 'install ok'; then
    log "removing the melvanda package installed before this check"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq melvanda >/dev/null
fi
# Everything outside the package's own files that apt, dpkg and the triggers may touch.
snapshot() {
    find /usr /etc /opt /var/lib/dpkg/info -xdev 2>/dev/null | LC_ALL=C sort
}
snapshot >"$work/before"
installed_here=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
    die "apt-get install failed: $(cat "$work/apt.log")"
[ "$(dpkg-query -W -f='${Status} ${Version}' melvanda)" = "install ok installed $package_version" ] ||
    die "dpkg does not list melvanda $package_version as installed"
log "installed melvanda $package_version"

echo "== the installed program"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/melvanda --version) ||
    die "melvanda --version failed"
[ "$out" = "melvanda $version" ] ||
    die "melvanda --version says \"$out\", the package is $package_version"
env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/melvanda --help | grep -q '^Usage: melvanda' ||
    die "melvanda --help printed no usage"
log "--version and --help answer without a display: $out"

# The smoke test, from an empty working directory, under strace to see which files it opened.
# Where no session bus runs, the desktop's D-Bus library starts one for the X display through
# dbus-launch (package dbus-x11), and that bus lives until the X server goes. strace -f follows
# it and would not end before it; the smoke test, waiting for the program to end before it
# stops the X server, would wait forever. With -D the tracer is a grandchild, and the program
# keeps the wrapper's process: the smoke test waits for the program itself.
empty=$work/empty
mkdir "$empty"
cat >"$work/melvanda" <<EOF
#!/bin/sh
exec strace -D -f -qq --seccomp-bpf -e trace=openat,execve -o "$work/trace" /usr/bin/melvanda "\$@"
EOF
chmod +x "$work/melvanda"
# Key sounds are rendered only for a device that opens: ALSA's null device stands in for a card.
echo 'pcm.!default { type null }' >"$work/null.conf"
ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$work/null.conf \
    bash tests/app/smoke_xvfb.sh "$work/melvanda" "$work/smoke" "$empty" ||
    die "the smoke test of the installed program failed"
[ -z "$(ls -A "$empty")" ] || die "the program left files in its working directory: $(ls -A "$empty")"
# Whatever the tracer still follows 10 s after the X server went, the program left running.
traced() {
    local pid
    for pid in $(cut -d' ' -f1 "$work/trace" | sort -u); do
        grep -qE '^TracerPid:[[:space:]]*[1-9]' "/proc/$pid/status" 2>/dev/null && echo "$pid"
    done
    return 0
}
for _ in $(seq 100); do
    [ -z "$(traced)" ] && break
    sleep 0.1
done
left=$(traced)
if [ -n "$left" ]; then
    names=$(for pid in $left; do tr '\0' ' ' <"/proc/$pid/cmdline"; echo; done)
    kill -KILL $left 2>/dev/null
    die "still running 10 s after the program and its X server ended: $names"
fi
opened() { grep -E "openat\(.*\"$1\".* = [0-9]+\$" "$work/trace" >/dev/null; }
opened /usr/share/melvanda/G-Klav.gif || die "the treble clef was not read from /usr/share/melvanda"
opened '(/usr)?/lib/[^"]*/libfluidsynth\.so\.3' || die "FluidSynth was not loaded"
grep -qE 'execve\("/usr/libexec/melvanda/melvanda-keysounds"' "$work/trace" ||
    die "the key sounds were not rendered by /usr/libexec/melvanda/melvanda-keysounds"
opened '/usr/share/sounds/sf2/[^"]*\.sf2' || die "no SoundFont was read"
log "the clef came from /usr/share/melvanda; FluidSynth rendered the keys from $(grep -oE '/usr/share/sounds/sf2/[^"]*\.sf2' "$work/trace" | head -n 1)"

echo "== manual page"
page=$(man -w melvanda) || die "man does not find melvanda"
[ "$page" = /usr/share/man/man1/melvanda.1.gz ] || die "man finds $page"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err") ||
    die "man -l cannot render $page"
[ ! -s "$work/man.err" ] || die "groff warns about the manual page: $(cat "$work/man.err")"
grep -q 'melvanda - practise reading musical notes' <<<"$text" || die "the page has no NAME line"
grep -q "melvanda $version" <<<"$text" || die "the page does not carry the version $version"
log "man -l renders $(wc -l <<<"$text") lines"

echo "== apt remove"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq melvanda >"$work/apt.log" 2>&1 ||
    die "apt-get remove failed: $(cat "$work/apt.log")"
installed_here=
status=$(dpkg-query -W -f='${db:Status-Abbrev}' melvanda 2>/dev/null || true)
[ -z "$status" ] || [ "$status" = "un " ] || die "dpkg still knows melvanda as \"$status\""
snapshot >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/left"; then
    die "the package left this behind (< before, > after): $(cat "$work/left")"
fi
while read -r path; do
    [ -d "$tree/$path" ] && continue
    [ ! -e "/$path" ] || die "/$path is still there"
done < <(cd "$tree" && find . -mindepth 1 | sed 's|^\./||')
log "removed; nothing left behind"

log "passed in $((SECONDS - started)) s"
