// A 15-against-15 battle simulated headless without drawing: the whole fight from the start to
// the last death, through the engine's frame loop (scheduler, tasks, skeleton clocks, shots).
// Goal: at least 1,000 game seconds per wall second.

#include <benchmark/benchmark.h>

#include <chrono>

#include "battle/HeadlessBattle.h"
#include "core/GameEvent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace {

game::DoiHinh Board(std::initializer_list<game::ItemID> rows, int32_t firstRow) {
    game::DoiHinh f;
    int32_t r = firstRow;
    for (game::ItemID id : rows) {
        for (int32_t c = 0; c < 5; ++c) {
            f.quanIDs.push_back(id);
            f.quanSlots.push_back({c, r});
        }
        ++r;
    }
    return f;
}

void BM_Battle15v15(benchmark::State& state) {
    engine::Log::SetStderr(false);
    using game::ItemID;
    // Player: two rows of archers behind a melee front; enemies: three rows of monsters.
    const game::DoiHinh player = Board({ItemID::Danh_Xa_4, ItemID::Danh_Xa_3, ItemID::Danh_Gan_5}, 0);
    game::LevelData enemy;
    enemy.level = 10;
    enemy.doiHinh = Board({ItemID::Black_Knight, ItemID::Chest_Monster, ItemID::Black_Knight}, 3);
    double gameSeconds = 0, wallSeconds = 0;
    int64_t frames = 0;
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
            while (!battle.over() && battle.elapsed() < 600) eng.RunFrame();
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
}
BENCHMARK(BM_Battle15v15)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
