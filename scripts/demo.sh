#!/usr/bin/env bash
# Sets up, builds and runs Ad Vornex on the simulated desktop with the bundled demo script. It also
# builds the desktop program (build/release/app/vornex/vornex) and the real-browser tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORNEX_TESTS=OFF -DVORNEX_BENCH=OFF >/dev/null
cmake --build build/release -j2 --target vornex-sim vornex vornex-browse
exec build/release/app/vornex-sim/vornex-sim "${1:-demo/demo.scn}"
