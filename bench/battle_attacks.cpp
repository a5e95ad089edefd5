// A 15-against-15 battle of top-chain units headless without drawing: homing missiles, piercing
// shots, lightning, lasers, spreads, skills and ultimates, with their contacts, effects, health
// bars and damage numbers, from the start to the last death.
// Goal: at least 500 game seconds per wall second.

#include <algorithm>

#include "BattleBench.h"
#include "battle/attacks/Bullet.h"

namespace {

using namespace benchbattle;

void BM_TopChainBattle15v15(benchmark::State& state) {
    const game::DoiHinh player =
        Rows({{ItemID::Danh_Xa_6, ItemID::Danh_Xa_7, ItemID::Danh_Xa_8, ItemID::Danh_Xa_9, ItemID::Danh_Xa_10},
              {ItemID::Danh_Xa_10, ItemID::Danh_Xa_9, ItemID::Danh_Xa_8, ItemID::Danh_Xa_7, ItemID::Danh_Xa_6},
              {ItemID::Danh_Gan_8, ItemID::Danh_Gan_9, ItemID::Danh_Gan_10, ItemID::Danh_Gan_9, ItemID::Danh_Gan_8}},
             0);
    game::LevelData enemy;
    enemy.level = 40;
    // The same top-chain army on the other side, front row first.
    enemy.doiHinh = Rows({{ItemID::Danh_Gan_8, ItemID::Danh_Gan_9, ItemID::Danh_Gan_10, ItemID::Danh_Gan_9, ItemID::Danh_Gan_8},
                          {ItemID::Danh_Xa_10, ItemID::Danh_Xa_9, ItemID::Danh_Xa_8, ItemID::Danh_Xa_7, ItemID::Danh_Xa_6},
                          {ItemID::Danh_Xa_6, ItemID::Danh_Xa_7, ItemID::Danh_Xa_8, ItemID::Danh_Xa_9, ItemID::Danh_Xa_10}},
                         3);
    int64_t peakShots = 0;
    RunBattles(state, enemy, player, [&] {
        if (engine::Time::frameCount() % 30 == 0)
            peakShots = std::max<int64_t>(peakShots, game::ILiveContent::Count<game::Bullet>());
    });
    state.counters["peak_shots"] = static_cast<double>(peakShots);
}
BENCHMARK(BM_TopChainBattle15v15)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
