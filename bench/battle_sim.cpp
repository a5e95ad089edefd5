// A 15-against-15 battle simulated headless without drawing: the whole fight from the start to
// the last death, through the engine's frame loop (scheduler, tasks, skeleton clocks, shots).
// Goal: at least 1,000 game seconds per wall second.

#include "BattleBench.h"

namespace {

using namespace benchbattle;

void BM_Battle15v15(benchmark::State& state) {
    // Player: two rows of archers behind a melee front; enemies: three rows of monsters.
    const game::DoiHinh player =
        Rows({FullRow(ItemID::Danh_Xa_4), FullRow(ItemID::Danh_Xa_3), FullRow(ItemID::Danh_Gan_5)}, 0);
    game::LevelData enemy;
    enemy.level = 10;
    enemy.doiHinh =
        Rows({FullRow(ItemID::Black_Knight), FullRow(ItemID::Chest_Monster), FullRow(ItemID::Black_Knight)}, 3);
    RunBattles(state, enemy, player, [] {});
}
BENCHMARK(BM_Battle15v15)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
