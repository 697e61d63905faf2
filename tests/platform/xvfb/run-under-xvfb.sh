#!/bin/sh
# Runs a test program on a private X server of its own. Exit code 77 (skipped)
# when the X server or the key injector is not installed.
for tool in xvfb-run Xvfb xauth xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
exec xvfb-run -a -s "-screen 0 640x480x24" "$@"
