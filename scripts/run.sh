#!/bin/sh
# Installs what is missing, builds, and starts Quillomere.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
exec "${BUILD_DIR:-build}/src/app/quillomere"
