#!/bin/sh
# Runs a test program with a window manager on the X server of $DISPLAY (see
# tests/platform/xvfb/run-under-xvfb.sh), as a desktop would have one: it hands the keyboard
# to new windows and to windows that ask for it. Openbox runs with a configuration of its own
# that binds no keys, so none of its shortcuts competes with the ones under test. Without
# openbox the program still runs, and says that it skips.
set -u
if command -v openbox >/dev/null 2>&1; then
    openbox --config-file "$(dirname "$0")/openbox-rc.xml" >/dev/null 2>&1 &
    wm=$!
    trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
fi
"$@"
