#!/usr/bin/env bash
# The install into a staging folder: every file where it belongs and nothing else, the desktop
# entry valid, the icons and the manual page what they claim to be, the README's pictures beside
# it, and the installed programs answering.
#   InstallTest.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

expected="$(cat "$(dirname "$0")/installed-files.txt")"
actual="$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual" = "$(echo "$expected" | LC_ALL=C sort)" ] ||
    fail "installed files differ:"$'\n'"$(diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual"))"

for program in carvemark carvemark-batch; do
    [ -x "$stage/usr/bin/$program" ] || fail "$program is not executable"
done

desktop="$stage/usr/share/applications/carvemark.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects carvemark.desktop"
for line in 'Exec=carvemark %f' 'Icon=carvemark' 'Categories=Graphics;Engineering;' \
    'MimeType=image/bmp;image/jpeg;image/png;' 'StartupWMClass=carvemark'; do
    grep -qxF "$line" "$desktop" || fail "carvemark.desktop lacks $line"
done

for size in 16 22 24 32 48 64 128 256; do
    png="$stage/usr/share/icons/hicolor/${size}x${size}/apps/carvemark.png"
    file -b "$png" | grep -q "^PNG image data, $size x $size," || fail "$png: $(file -b "$png")"
done
file -b "$stage/usr/share/icons/hicolor/scalable/apps/carvemark.svg" | grep -q SVG ||
    fail "carvemark.svg is not an SVG"

man="$(gzip -dc "$stage/usr/share/man/man1/carvemark-batch.1.gz")"
grep -q '^\.TH CARVEMARK\\-BATCH 1 ' <<<"$man" || fail "manual page has no title line"
for section in NAME SYNOPSIS DESCRIPTION; do
    grep -qx "\.SH $section" <<<"$man" || fail "manual page has no $section"
done
# Every option of --help is in the manual page.
for option in $("$build/app/carvemark-batch" --help | grep -o -- '--[a-z0-9-]*' | sort -u); do
    grep -qF -- "${option//-/\\-}" <<<"$man" || fail "manual page lacks $option"
done

# Every picture the README shows is installed beside it.
doc="$stage/usr/share/doc/carvemark"
for picture in $(grep -oE '!\[[^]]*\]\([^)]+\)' "$doc/README.md" | sed -E 's/.*\(([^)]*)\)$/\1/' |
    grep -v '://'); do
    [ -f "$doc/$picture" ] || fail "README shows $picture, which is not installed"
done

[ "$("$stage/usr/bin/carvemark" --version)" = "carvemark $version" ] ||
    fail "installed carvemark --version"
echo "install: $(echo "$actual" | wc -l) files, all where they belong"
