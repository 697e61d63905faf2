#!/bin/sh
# Installs what is missing, builds, and runs every test through CTest: the normal build, then the
# sanitizer build and the fuzz targets.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
# The QML modules pass qmllint with no warning at all; the target fails on the first one. Each
# module joins this list once every type its files reach is known to the tools.
for module in uikit uicapture uimain uiwatchlist uiideas uiportfolio; do
  cmake --build "${BUILD_DIR:-build}" --target "quillomere_${module}_qmllint"
done
# Headless Qt wants a private runtime directory; give it one so nothing depends on the session.
XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j "$(nproc)")
# The same suite again under the address, leak and undefined-behaviour sanitizers, then every
# fuzz target over its seeds and a short budget of new inputs.
./scripts/test-sanitizers.sh
./scripts/fuzz.sh
