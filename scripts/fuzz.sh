#!/bin/sh
# Runs every fuzz target over its seeds and then for a time budget of new inputs
# (FUZZ_SECONDS, 20 by default), all targets at once across the machine's cores. A crash, leak,
# sanitizer finding or time-out fails the run; the input that caused it is kept in
# $ASAN_BUILD_DIR/fuzz-findings/. The targets are built by scripts/test-sanitizers.sh.
#
#   FUZZ_SECONDS=3600 ./scripts/fuzz.sh          fuzz each target for an hour
#   FUZZ_TARGETS="fuzz_xlsx fuzz_zip" ./scripts/fuzz.sh   only those
set -eu
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
SECONDS_EACH=${FUZZ_SECONDS:-20}
TARGETS=${FUZZ_TARGETS:-"fuzz_whois fuzz_rdap fuzz_rdapbootstrap fuzz_doh fuzz_favicon fuzz_csv fuzz_zip fuzz_xlsx fuzz_xml fuzz_domainname fuzz_storedjson"}
FINDINGS="$ROOT/$BUILD_DIR/fuzz-findings"
mkdir -p "$FINDINGS"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

. "$ROOT/scripts/sanitizer-env.sh"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"

# The seeds of each target: its own samples, and the test fixtures of its format.
seeds() {
  case "$1" in
    fuzz_zip) echo "$ROOT/tests/io/fixtures" ;;
    fuzz_xlsx) echo "$ROOT/tests/io/fixtures" ;;
    fuzz_csv) echo "$ROOT/fuzz/seeds/csv $ROOT/tests/io/fixtures" ;;
    *) echo "$ROOT/fuzz/seeds/${1#fuzz_}" ;;
  esac
}

run_one() {
  target=$1
  corpus="$WORK/$target"
  mkdir -p "$corpus"
  if "$ROOT/$BUILD_DIR/fuzz/$target" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
      -max_len=262144 -print_final_stats=0 -artifact_prefix="$FINDINGS/$target-" \
      "$corpus" $(seeds "$target") >"$WORK/$target.log" 2>&1; then
    echo "fuzz: $target ok"
  else
    echo "fuzz: $target FAILED"
    tail -n 60 "$WORK/$target.log"
    return 1
  fi
}

jobs=$(nproc)
failed=0
running=0
pids=""
for target in $TARGETS; do
  run_one "$target" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    for pid in $pids; do wait "$pid" || failed=$((failed + 1)); done
    pids=""
    running=0
  fi
done
for pid in $pids; do wait "$pid" || failed=$((failed + 1)); done

total=$(echo $TARGETS | wc -w)
echo "fuzz: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
