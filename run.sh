#!/usr/bin/env bash
# Installs what is missing, builds the Release game and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGL_TESTS=OFF -DGL_BENCH=OFF >/dev/null
cmake --build build/release --target gridlegion
exec ./build/release/gridlegion "$@"
