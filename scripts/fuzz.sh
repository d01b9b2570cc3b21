#!/usr/bin/env bash
# Builds the libFuzzer harnesses under fuzz/ with clang (in build/fuzz) and runs each in turn.
#
#   scripts/fuzz.sh                  every harness for 10 seconds (what the test run does)
#   scripts/fuzz.sh 600              every harness for 10 minutes
#   scripts/fuzz.sh --runs 1000000   every harness for a million inputs
#   scripts/fuzz.sh 60 fuzz_page     one harness
#
# Each harness keeps what it learns in build/fuzz/corpus/<harness>/ (seeded from fuzz/seeds/) and
# writes an input that breaks something to build/fuzz/crashes/; the script then fails.
set -euo pipefail
cd "$(dirname "$0")/.."

limit="-max_total_time=10"
if [[ "${1:-}" == "--runs" ]]; then
  limit="-runs=${2:?--runs needs a count}"
  shift 2
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  limit="-max_total_time=$1"
  shift
fi
harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then harnesses=(fuzz_document fuzz_regfile fuzz_page fuzz_filter); fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORNEX_FUZZ=ON \
  -DVORNEX_TESTS=OFF -DVORNEX_BENCH=OFF >/dev/null
cmake --build build/fuzz -j2 --target fuzzers

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p build/fuzz/crashes
for h in "${harnesses[@]}"; do
  corpus="build/fuzz/corpus/$h"
  mkdir -p "$corpus"
  echo "== $h ($limit)"
  # One process at a time: the machine's cores are shared. Inputs up to 64 KB; memory capped so
  # that an input blowing up memory counts as a failure.
  log="build/fuzz/$h.log"
  status=0
  "build/fuzz/fuzz/$h" "$limit" -max_len=65536 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$h-" "$corpus" "fuzz/seeds/$h" >"$log" 2>&1 || status=$?
  grep -E "^(stat::|Done|==[0-9]+==|SUMMARY|Test unit written)" "$log" || true
  if [[ $status -ne 0 ]]; then
    echo "$h found a failure (exit $status); its output is in $log, the input in build/fuzz/crashes/" >&2
    exit 1
  fi
done
