#!/bin/sh
# Configures and builds Quillomere into ./build (or $BUILD_DIR).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# CMake 3.25's moc step reruns only when a header it already knows changes: a new QObject header
# (from a merge, say) is missed even though the source lists name it, and its class then lacks
# its meta-object at link time. Dropping the stamps makes it rescan; unchanged files are not re-mocced.
find "$BUILD_DIR" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$BUILD_DIR" -j "$(nproc)"
