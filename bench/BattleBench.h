#pragma once
// Shared by the battle benchmarks: formations by rows, and whole battles timed from the start to
// the last death through the engine's frame loop (building the board is not timed).

#include <benchmark/benchmark.h>

#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/HeadlessBattle.h"
#include "board/GameEvent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"

namespace benchbattle {

using game::ItemID;

// Five of one unit: a full row.
inline std::vector<ItemID> FullRow(ItemID id) {
    return std::vector<ItemID>(5, id);
}

// Rows of units from column 0, the first on board row firstRow.
inline game::DoiHinh Rows(std::initializer_list<std::vector<ItemID>> rows, int32_t firstRow) {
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

// Fights the battle once per iteration, calling afterFrame() after every timed frame, and reports
// game seconds per wall second, microseconds per frame and the battle's length.
template <class AfterFrame>
void RunBattles(benchmark::State& state, const game::LevelData& enemy, const game::DoiHinh& player,
                AfterFrame afterFrame) {
    engine::Log::SetStderr(false);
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
            while (!battle.over() && battle.elapsed() < 600) {
                eng.RunFrame();
                afterFrame();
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
}

}  // namespace benchbattle
