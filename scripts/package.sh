#!/usr/bin/env bash
# Builds the Debian package of MELVANDA from a Release build:
#
#   bash scripts/package.sh [output directory]
#
# writes melvanda_<version>-<revision>_<architecture>.deb into the output directory (build/ by
# default) and prints its path. The version is project()'s in CMakeLists.txt, the same that the
# About box and --version show. Installs what is missing first, like the other scripts.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
out=${1:-$repo/build}

# The Debian revision of this release's package: raise it when only the packaging changes.
revision=1

die() {
    echo "package.sh: $*" >&2
    exit 1
}

bash scripts/install-deps.sh

# Debian's build flags (hardening among them), without debug information: the binary is
# stripped anyway.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g \
    dpkg-buildflags --export=sh)"
cmake --preset package -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build --preset package -j"$(nproc)"
build=$repo/build/package
# shellcheck source=/dev/null
. "$build/packaging/package.env"
[ "$prefix" = /usr ] || die "the package build has the prefix $prefix, not /usr"

architecture=$(dpkg --print-architecture)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

umask 022
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/debian/melvanda
DESTDIR=$root cmake --install "$build" >/dev/null

# What dh_strip, dh_compress, dh_installdocs and dh_fixperms would do.
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/melvanda"
gzip -9n "$root/usr/share/man/man1/melvanda.1"
doc=$root/usr/share/doc/melvanda
install -d "$doc"
install -m 644 packaging/debian/copyright "$doc/copyright"
mkdir -p "$work/debian"
sed -e "s/@version@/$version/g" -e "s/@revision@/$revision/g" \
    -e "s/@date@/$(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")/" \
    packaging/debian/changelog.in >"$work/debian/changelog"
gzip -9n <"$work/debian/changelog" >"$doc/changelog.Debian.gz"
install -D -m 644 packaging/debian/lintian-overrides "$root/usr/share/lintian/overrides/melvanda"
find "$root" -type d -exec chmod 755 {} +
find "$root" -type f -exec chmod 644 {} +
chmod 755 "$root/usr/bin/melvanda"

# The libraries the program opens by name at run time, which dpkg-shlibdeps cannot see, must
# each belong to a package that the control file names.
needed=$(objdump -p "$root/usr/bin/melvanda" | awk '$1 == "NEEDED" { print $2 }')
opened=$(strings -a "$root/usr/bin/melvanda" | grep -xE 'lib[A-Za-z0-9_+.-]+\.so\.[0-9]+' |
    sort -u | grep -vxF "$needed" || true)
[ -n "$opened" ] || die "found no library that the program opens by name; has that changed?"
for soname in $opened; do
    owner=$(dpkg-query -S "*/$soname" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || die "no installed package holds $soname, which the program opens"
    grep -qE "^ +$owner( |,)" packaging/debian/control ||
        die "the program opens $soname from $owner, which packaging/debian/control does not depend on"
done

mkdir -p "$root/DEBIAN"
cp packaging/debian/control "$work/debian/control"
(
    cd "$work"
    dpkg-shlibdeps -Tdebian/substvars -edebian/melvanda/usr/bin/melvanda
    echo "melvanda:Homepage=$homepage" >>debian/substvars
    dpkg-gencontrol -pmelvanda -Pdebian/melvanda
)
(cd "$root" && find . -type f ! -path './DEBIAN/*' -printf '%P\0' | LC_ALL=C sort -z |
    xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/md5sums"

mkdir -p "$out"
deb=$(cd "$out" && pwd)/melvanda_$version-${revision}_$architecture.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
