// A 15-against-15 battle of top-chain units headless without drawing: homing missiles, piercing
// shots, lightning, lasers, spreads, skills and ultimates, with their contacts, effects, health
// bars and damage numbers, from the start to the last death.
// Goal: at least 500 game seconds per wall second.

#include <benchmark/benchmark.h>

#include <chrono>

#include "battle/HeadlessBattle.h"
#include "battle/attacks/Bullet.h"
#include "core/GameEvent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace {

using game::ItemID;

game::DoiHinh Rows(std::initializer_list<std::initializer_list<ItemID>> rows, int32_t firstRow) {
    game::DoiHinh f;
    int32_t r = firstRow;
    for (const auto& row : rows) {
        int32_t c = 0;
        for (ItemID id : row) {
            f.quanIDs.push_back(id);
            f.quanSlots.push_back({c++, r});
        }
        ++r;
    }
    return f;
}

void BM_TopChainBattle15v15(benchmark::State& state) {
    engine::Log::SetStderr(false);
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
    double gameSeconds = 0, wallSeconds = 0;
    int64_t frames = 0, peakShots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine eng(engine::EngineConfig{.headless = true, .seed = 1});
        game::GameEvent::ClearDelegates();
        {
            game::HeadlessBattle battle;
            std::string error;
            if (!battle.Build(enemy, player, &error)) {
                state.SkipWithError(error.c_str());
                break;
            }
            eng.RunFrame();
            battle.Start();
            state.ResumeTiming();
            auto t0 = std::chrono::steady_clock::now();
            int64_t f0 = engine::Time::frameCount();
            while (!battle.over() && battle.elapsed() < 600) {
                eng.RunFrame();
                if (engine::Time::frameCount() % 30 == 0)
                    peakShots = std::max<int64_t>(peakShots, game::ILiveContent::Count<game::Bullet>());
            }
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            frames += engine::Time::frameCount() - f0;
            gameSeconds += battle.elapsed();
            state.PauseTiming();
        }
        game::GameEvent::ClearDelegates();
        state.ResumeTiming();
    }
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
    state.counters["us_per_frame"] = wallSeconds * 1e6 / static_cast<double>(frames);
    state.counters["battle_game_s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["peak_shots"] = static_cast<double>(peakShots);
}
BENCHMARK(BM_TopChainBattle15v15)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
