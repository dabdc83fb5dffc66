#!/usr/bin/env bash
# A fresh Debian 12 system for CI to try the README's commands on, so that no package the host
# happens to have can stand in for a missing install step:
#
#   fresh-root.sh create            makes a root and prints its folder
#   fresh-root.sh run ROOT [--user] COMMAND...
#                                   runs COMMAND in the root, in the clean copy of the commit
#                                   (/home/elev/melvanda), as root or, with --user, as elev, a
#                                   user who may use sudo
#   fresh-root.sh remove ROOT       removes the root
#
# A root is Debian 12 as debootstrap's minbase variant makes it, plus sudo and the user elev (a
# new machine has a way to become root), plus dpkg's force-unsafe-io (speed only), plus the
# machine's network settings and nothing else: the name servers, the apt sources, the
# certificate authorities, npm's configuration and the environment variables that point at the
# certificates. The commit is copied in with git archive: no build folder, no node_modules.
#
# Downloads happen once: the minbase system is kept as a tarball and Debian's packages (.deb)
# and the user's npm cache stay on the host in /var/cache/melvanda-ci (or $MELVANDA_CI_CACHE),
# mounted into the root for each run.
# Each run happens in a mount and PID namespace of its own: the mounts (/proc, /sys, /dev,
# /dev/shm, the caches) and every process it leaves behind vanish when it ends, however it ends.
# Needs root; installs debootstrap on the host when missing.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache=${MELVANDA_CI_CACHE:-/var/cache/melvanda-ci}
user=elev

die() {
    echo "fresh-root.sh: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || die "making a root needs root"

# The minbase system, made once. apt on the host may be busy with another job: wait for its lock.
base_tarball() {
    local tarball=$cache/bookworm-minbase.tar dir
    if [ ! -s "$tarball" ]; then
        if ! command -v debootstrap >/dev/null; then
            apt-get -o DPkg::Lock::Timeout=600 update -qq >&2
            DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
                --no-install-recommends debootstrap >&2
        fi
        dir=$(mktemp -d /var/tmp/melvanda-minbase.XXXXXX)
        debootstrap --variant=minbase bookworm "$dir" http://deb.debian.org/debian >&2 ||
            die "debootstrap failed"
        rm -f "$dir"/var/cache/apt/archives/*.deb
        tar -C "$dir" -cf "$tarball.new" .
        rm -rf --one-file-system "$dir"
        mv "$tarball.new" "$tarball"
    fi
    echo "$tarball"
}

create() {
    local tarball root
    mkdir -p "$cache/apt" "$cache/npm"
    tarball=$(base_tarball)
    root=$(mktemp -d /var/tmp/melvanda-root.XXXXXX)
    trap 'rm -rf --one-file-system "$root"' ERR
    tar -C "$root" -xf "$tarball"
    chmod 755 "$root"
    # The network settings of the machine, nothing else.
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    hostname >"$root/etc/hostname"
    printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n' "$(hostname)" >"$root/etc/hosts"
    touch "$root/etc/environment"
    # dpkg's syncing of every file it unpacks only costs time in a root that lives for one run.
    echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/melvanda-ci"
    rm -f "$root/etc/apt/sources.list"
    [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/"
    cp /etc/apt/sources.list.d/*.sources "$root/etc/apt/sources.list.d/" 2>/dev/null || true
    cp /etc/apt/sources.list.d/*.list "$root/etc/apt/sources.list.d/" 2>/dev/null || true
    mkdir -p "$root/usr/local/share/ca-certificates" "$root/etc/ssl/certs"
    cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
    cp -L /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
    [ -f /etc/npmrc ] && cp /etc/npmrc "$root/etc/npmrc"
    [ -f /usr/etc/npmrc ] && mkdir -p "$root/usr/etc" && cp /usr/etc/npmrc "$root/usr/etc/npmrc"
    [ -f /root/.npmrc ] && cp /root/.npmrc "$root/root/.npmrc"
    env | grep -E '^(NODE_EXTRA_CA_CERTS|SSL_CERT_FILE|SSL_CERT_DIR|CURL_CA_BUNDLE|REQUESTS_CA_BUNDLE|GIT_SSL_CAINFO)=' \
        >>"$root/etc/environment" || true
    # The user, with sudo (the one package added to minbase), and the clean copy of the commit.
    chroot "$root" useradd -m -s /bin/bash -G sudo "$user"
    [ -f /root/.npmrc ] && cp /root/.npmrc "$root/home/$user/.npmrc"
    mkdir "$root/home/$user/melvanda"
    git -C "$repo" archive HEAD | tar -C "$root/home/$user/melvanda" -xf -
    chroot "$root" chown -R "$user:" "/home/$user"
    # npm runs as the user (run.sh comes first), with the cache as its own.
    chown -R "$(chroot "$root" id -u "$user"):$(chroot "$root" id -g "$user")" "$cache/npm"
    mount_and_run "$root" "" sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends sudo >/dev/null' >&2 </dev/null
    echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 440 "$root/etc/sudoers.d/$user"
    trap - ERR
    echo "$root"
}

# Runs COMMAND in ROOT as USER (root when empty) inside a mount and PID namespace of its own.
mount_and_run() {
    local root=$1 as=$2
    shift 2
    unshare --mount --propagation private --pid --fork --kill-child \
        bash -c "$inside" inside "$root" "$cache" "$as" "$@"
}
inside=$(
    cat <<'INSIDE'
set -eu
root=$1 cache=$2 as=$3
shift 3
# The root's top is a mount point, as a machine's / is: `unshare --propagation private` (the
# JACK tests' private /dev/shm) fails in a root that is a plain folder.
mount --bind "$root" "$root"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount -t tmpfs -o mode=755 tmpfs "$root/dev"
for node in null zero full random urandom tty; do
    touch "$root/dev/$node"
    mount --bind "/dev/$node" "$root/dev/$node"
done
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts "$root/dev/pts"
ln -s pts/ptmx "$root/dev/ptmx"
ln -s /proc/self/fd "$root/dev/fd"
ln -s /proc/self/fd/0 "$root/dev/stdin"
ln -s /proc/self/fd/1 "$root/dev/stdout"
ln -s /proc/self/fd/2 "$root/dev/stderr"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount --bind "$cache/apt" "$root/var/cache/apt/archives"
mkdir -p "$root/home/elev/.npm"
mount --bind "$cache/npm" "$root/home/elev/.npm"
# Nothing of the host's environment but what /etc/environment of the root says.
path=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
if [ -z "$as" ]; then
    home=/root
    login=(env)
else
    home=/home/$as
    login=(runuser -u "$as" --)
fi
chroot "$root" "${login[@]}" env -i HOME="$home" USER="${as:-root}" LOGNAME="${as:-root}" \
    PATH="$path" $(cat "$root/etc/environment") \
    sh -c 'cd /home/elev/melvanda && exec "$@"' sh "$@"
INSIDE
)

case ${1:-} in
create) create ;;
run)
    root=${2:?usage: fresh-root.sh run ROOT [--user] COMMAND...}
    shift 2
    as=
    [ "${1:-}" = --user ] && as=$user && shift
    mount_and_run "$root" "$as" "$@"
    ;;
remove)
    root=${2:?usage: fresh-root.sh remove ROOT}
    case $root in /var/tmp/melvanda-root.*) rm -rf --one-file-system "$root" ;; *) die "not a root: $root" ;; esac
    ;;
*) die "usage: fresh-root.sh create | run ROOT [--user] COMMAND... | remove ROOT" ;;
esac
