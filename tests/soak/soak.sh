#!/bin/sh
# The soak test: a heavy user's store, a private X server with a window manager, no network, and
# the real application driven by soak.py.
#   soak.sh <quillomere> <soak_seed> <network guard library>
# Skips (exit 77) where a tool it needs is missing.
set -eu
app=$1
seed_tool=$2
guard=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run Xvfb xauth xdotool python3; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data/Quillomere" "$home/config" "$home/cache"
mkdir -m 700 "$home/run"
store="$home/data/Quillomere/Quillomere.sqlite"
"$seed_tool" "$store"
# A screen larger than the main window, so that it can be moved and resized on it.
exec xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$here/../app/xvfb/with-window-manager.sh" \
    python3 "$here/soak.py" --app "$app" --guard "$guard" --home "$home" --store "$store"
