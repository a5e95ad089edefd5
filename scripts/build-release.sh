#!/usr/bin/env bash
# Builds the Release game into build/release (what ./run.sh starts; CI builds it too).
set -euo pipefail
cd "$(dirname "$0")/.."
# Unity batches of 8 files, as in ./test.sh: -O3 then optimises each header template once per
# batch instead of once per file.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGL_TESTS=OFF -DGL_BENCH=OFF \
      -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 >/dev/null
cmake --build build/release --target gridlegion
