#!/usr/bin/env bash
# Sets up, builds and runs Ad Vornex on the simulated desktop with the bundled demo script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNEX_TESTS=OFF -DVORNEX_BENCH=OFF >/dev/null
cmake --build build/release -j2 --target vornex-sim
exec build/release/app/vornex-sim/vornex-sim "${1:-demo/demo.scn}"
