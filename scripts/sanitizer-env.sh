# Sourced by the scripts that run sanitized programs (test-sanitizers.sh, fuzz.sh), with ROOT
# set to the checkout: the settings the sanitizers share there. Each script sets ASAN_OPTIONS
# itself.
#
# The leak suppressions name functions, so stacks must be symbolised: point the sanitizers at
# llvm-symbolizer, unversioned or as Debian names it beside clang 14.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ]; then
  ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)
  [ -n "$ASAN_SYMBOLIZER_PATH" ] || { echo "no llvm-symbolizer: run ./scripts/setup.sh" >&2; exit 1; }
fi
export ASAN_SYMBOLIZER_PATH
export LSAN_SYMBOLIZER_PATH="$ASAN_SYMBOLIZER_PATH"
export UBSAN_SYMBOLIZER_PATH="$ASAN_SYMBOLIZER_PATH"
export LSAN_OPTIONS="suppressions=$ROOT/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$ROOT/tests/sanitizers/ubsan.supp"
