#!/usr/bin/env bash
# The Debian package: its name, its file list, its Depends line (the libraries dpkg-shlibdeps
# finds and the Qt platform plugins), apt resolving its installation, and its carvemark-batch
# making the same program as the build's.
#   PackageTest.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed:"$'\n'"$(cat "$work/cpack.log")"
arch="$(dpkg --print-architecture)"
deb="$work/carvemark_${version}-1_${arch}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$work")"

[ "$(dpkg-deb -f "$deb" Package)" = carvemark ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "package architecture"

files="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | LC_ALL=C sort)"
expected="$(cat "$(dirname "$0")/installed-files.txt")"
[ "$files" = "$(echo "$expected" | LC_ALL=C sort)" ] ||
    fail "package files differ:"$'\n'"$(diff <(echo "$expected" | LC_ALL=C sort) <(echo "$files"))"

# The libraries the programs link, as dpkg-shlibdeps names them, and the platform plugins that
# Qt loads at run time.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in qt6-qpa-plugins libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 \
    libjpeg62-turbo libstdc\\+\\+6 libc6; do
    grep -qE "(^|, )$package( \\(|,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done

# apt finds everything the package needs, recommended packages left out.
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
    fail "apt-get cannot install the package:"$'\n'"$(cat "$work/apt.log")"
grep -q '^Inst carvemark ' "$work/apt.log" || fail "apt would not install carvemark:"$'\n'"$(cat "$work/apt.log")"

# The packaged batch tool makes the program the build's makes.
dpkg-deb -x "$deb" "$work/root"
printf 'P2\n8 6\n255\n' >"$work/p.pgm"
for i in $(seq 0 47); do printf '%d\n' $((i * 37 % 256)) >>"$work/p.pgm"; done
cjpeg -grayscale -outfile "$work/p.jpg" "$work/p.pgm"
for args in "$work/p.jpg --offset ball --n-codes" "--no-picture --size-x 1 --size-y 1"; do
    # shellcheck disable=SC2086
    "$build/app/carvemark-batch" $args -o "$work/build.nc"
    # shellcheck disable=SC2086
    "$work/root/usr/bin/carvemark-batch" $args -o "$work/packaged.nc"
    cmp -s "$work/build.nc" "$work/packaged.nc" || fail "packaged carvemark-batch differs ($args)"
done
echo "package: $(basename "$deb"), Depends: $depends"
