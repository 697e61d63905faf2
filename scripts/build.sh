#!/bin/sh
# Configures and builds Quillomere into ./build (or $BUILD_DIR).
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Sources are globbed: when a merge brings a new QObject header, CMake 3.25's moc step
# does not notice on its own. Dropping its stamps makes it rescan; unchanged files are not re-mocced.
find "$BUILD_DIR" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$BUILD_DIR" -j "$(nproc)"
