#!/bin/sh
# Installs the build into a scratch folder and checks the desktop files that land there:
# the launcher entry and the AppStream metadata pass the desktop's own validators, the
# icon is in the hicolor theme in every size, and the names tie together.
#   check-install.sh <build folder> <icon size>...
set -eu
build=$1
shift
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
share="$root/usr/share"

fail() { echo "FAIL: $*"; exit 1; }

[ -x "$root/usr/bin/quillomere" ] || fail "the executable is not installed"
desktop="$share/applications/quillomere.desktop"
metainfo="$share/metainfo/app.quillomere.Quillomere.metainfo.xml"
[ -f "$desktop" ] || fail "no desktop file"
[ -f "$metainfo" ] || fail "no AppStream metadata"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

grep -qx 'Icon=quillomere' "$desktop" || fail "the launcher names another icon"
grep -qx 'Exec=quillomere' "$desktop" || fail "the launcher runs another program"
grep -q '<launchable type="desktop-id">quillomere.desktop</launchable>' "$metainfo" \
    || fail "the metadata names another launcher"
grep -q '@PROJECT_VERSION@' "$metainfo" && fail "the metadata's version was not filled in"

icons="$share/icons/hicolor"
[ -s "$icons/scalable/apps/quillomere.svg" ] || fail "no scalable icon"
for size in "$@"; do
    png="$icons/${size}x${size}/apps/quillomere.png"
    [ -s "$png" ] || fail "no ${size}x${size} icon"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')
    expected="0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))"
    [ "$dims" = "$expected" ] || fail "the ${size}x${size} icon measures otherwise ($dims)"
done
echo "desktop files: all good"
