#!/usr/bin/env bash
# Sets up and runs every test twice over:
#  1. built with AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests of each subsystem,
#     every scenario under tests/scenarios/ and the house-rule checks;
#  2. built optimised without the sanitizers: the unit tests again, so that a test that only passes
#     under the sanitizers' allocator or without optimisation fails here. The scenarios run once:
#     they drive the same code the unit tests do, and the second pass stays short.
# VORNEX_RELEASE_TESTS=0 leaves the second pass out (a quicker run while working on a change).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORNEX_SANITIZE=ON >/dev/null
cmake --build build/test -j2
(
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cd build/test
  ctest --output-on-failure -j2 --timeout 120
)
bash scripts/fuzz.sh 10
[ "${VORNEX_RELEASE_TESTS:-1}" = 1 ] || exit 0

# A folder of its own: build/release is the demo's, configured without the tests.
cmake -S . -B build/release-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNEX_TESTS=ON -DVORNEX_BENCH=OFF >/dev/null
mapfile -t unit_tests < <(cmake --build build/release-tests --target help | sed -n 's/^\([a-z_]*_tests\):.*/\1/p' | sort -u)
cmake --build build/release-tests -j2 --target "${unit_tests[@]}"
cd build/release-tests
# Every test case of the unit-test executables (their names start with the folder: "shell.", ...);
# the scenarios, house checks and whole programs (vornex-sim, vornex on X, vornex-browse) ran in the
# first pass.
ctest --output-on-failure -j2 --timeout 120 -E '^(scenario\.[^.]+|layering.*|format|desktop\.vornex_[a-z0-9_]+|cdp\.browse_demo)$'
