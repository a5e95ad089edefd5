#!/usr/bin/env bash
# Builds the Release game into build/release (what ./run.sh starts; CI builds it too).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGL_TESTS=OFF -DGL_BENCH=OFF >/dev/null
cmake --build build/release --target gridlegion
