#!/usr/bin/env bash
# Installs what is missing, builds a Debug tree with ASan + UBSan and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
# Unity batches of 8 files: each batch parses the game's headers and instantiates its templates
# once instead of once per file (the times are in bench/README.md, CI time). A helper or constant
# local to one file needs a name no other file of its folder uses.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGL_SANITIZE=ON \
      -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 >/dev/null
cmake --build build/test -j "$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
# The tools the tests call (mono) were installed above: a missing one fails its tests.
export GL_REQUIRE_TOOLS=1
cd build/test
ctest --output-on-failure -j "$jobs" --timeout 120
