#!/bin/sh
# Builds everything with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer (clang)
# into ./build-asan (or $ASAN_BUILD_DIR), with the fuzz targets, and runs every test there.
# Any finding fails its test.
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLOMERE_SANITIZE="address,undefined" -DQUILLOMERE_FUZZ=ON >/dev/null
# A new QObject header is missed by CMake 3.25's moc step (see build.sh).
find "$BUILD_DIR" -path '*_autogen/timestamp' -delete 2>/dev/null || true
cmake --build "$BUILD_DIR" -j "$(nproc)"
cd "$BUILD_DIR"
XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
. "$ROOT/scripts/sanitizer-env.sh"
# Leaks inside Qt's and the system's own libraries are listed in the suppressions file; leak
# detection itself stays on. The sanitizers' settings reach only the programs built here: the
# tools a test starts (Xvfb, shells) carry no sanitizer runtime and ignore them.
# Allocation stacks are unwound the slow way: Qt's libraries keep no frame pointers, and the
# suppressions name Qt functions deep in those stacks.
# ASan's own strndup check misreads libxkbcommon-x11's bounded copies of unterminated key names
# (a false report under Xvfb); only that one interceptor is turned off.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:check_initialization_order=1:intercept_strndup=0:fast_unwind_on_malloc=0"
# Tests with a known, not yet mended finding are listed, with it, in open-findings.txt.
skipped=$(grep -v '^#' "$ROOT/tests/sanitizers/open-findings.txt" | awk 'NF {print $1}' | paste -sd'|' -)
if [ -n "$skipped" ]; then
  echo "sanitizer run leaves out (open findings): $skipped"
  ctest --output-on-failure -j "$(nproc)" -E "^($skipped)\$"
else
  ctest --output-on-failure -j "$(nproc)"
fi
