#!/usr/bin/env bash
# Long runs kept out of the default tests, in the sanitizer tree (ASan + UBSan: any report fails):
#   scripts/soak.sh levels   300 autoplayed levels: live objects, pooled copies and heap flat from
#                            level 50 on (prints the figures every 50 levels)
#   scripts/soak.sh kills    200 kills of the autoplaying game: every record loads after each, the
#                            level never goes back, a restart leaves no temporary file
#   scripts/soak.sh short    the default-run sizes of both (8 levels, 4 kills), as CI runs them
#   scripts/soak.sh          levels, then kills
# Builds build/test when needed, niced and with JOBS jobs (default 3): the machine is shared.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
case "$what" in
  levels) filter='LevelMemory.DISABLED_ThreeHundredLevelsStayFlat' ;;
  kills) filter='KillSafety.DISABLED_TwoHundredKills' ;;
  short) filter='LevelMemory.ABoardAfterEachLevelHoldsWhatTheFirstHeld:KillSafety.AKilledGame*' ;;
  all) filter='LevelMemory.DISABLED_ThreeHundredLevelsStayFlat:KillSafety.DISABLED_TwoHundredKills' ;;
  *) echo "soak.sh: unknown run '$what' (use levels, kills, short or all)" >&2; exit 2 ;;
esac
build=${BUILD_DIR:-build/test}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGL_SANITIZE=ON >/dev/null
fi
nice cmake --build "$build" -j "${JOBS:-3}" --target gridlegion test_app
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
exec nice "$build/tests/test_app" --gtest_also_run_disabled_tests --gtest_filter="$filter"
