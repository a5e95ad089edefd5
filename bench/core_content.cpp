// Emitting and killing 100,000 pooled items through the registry (goal: at most 50 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "board/ContentPoolable.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/SceneObject.h"

namespace {

// Sets up the pool that the two timed loops draw from: an engine, a registry component and 20
// detached templates with ids 400 to 419, each registered once. Emitting looks a template up by
// id, so the ids used in EmitAndKill must stay inside that range.
struct Bench {
    std::unique_ptr<engine::Engine> eng;
    std::vector<std::unique_ptr<engine::SceneObject>> templates;
    game::ContentPoolable* registry = nullptr;

    explicit Bench(bool query) {
        engine::Log::SetStderr(false);
        eng = std::make_unique<engine::Engine>(engine::EngineConfig{});
        game::ILiveContentPoolable::InitAll();
        registry = engine::SceneObject::Create("Content")->AddComponent<game::ContentPoolable>();
        for (int i = 0; i < 20; ++i) {
            templates.push_back(engine::SceneObject::CreateDetached("Fx" + std::to_string(i)));
            auto* item = templates.back()->AddComponent<game::Item>();
            item->id = static_cast<game::ItemID>(400 + i);
            // Only this flag differs between the two benchmarks; the query list below is filled
            // either way.
            item->isQuery = query;
            item->queryIndexs = {game::QueryID::AllCharacter};
            registry->Register(*templates.back());
        }
    }
    // Live items go first, then the engine, then the templates. Left to member order, the
    // templates would be destroyed before the engine, since they are declared after it.
    ~Bench() {
        game::ContentPoolable::KillEverything();
        eng.reset();
        templates.clear();
        engine::Log::SetStderr(true);
    }
};

void EmitAndKill(benchmark::State& state, bool query) {
    Bench b(query);
    constexpr int kCount = 100000;
    std::vector<game::Item*> live;
    // Reserved up front, and clear() keeps the capacity, so the vector does not reallocate inside
    // the timed loop.
    live.reserve(kCount);
    // Warm the pool once so the measured rounds reuse copies, as a battle does.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kCount; ++i)
            live.push_back(game::ContentPoolable::Emit(static_cast<game::ItemID>(400 + i % 20)));
        for (auto* item : live) item->Kill();
        live.clear();
    }
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i)
            live.push_back(game::ContentPoolable::Emit(static_cast<game::ItemID>(400 + i % 20)));
        // Killing starts after the last emit, so all 100,000 items, 5,000 per id, are live at
        // once.
        for (auto* item : live) item->Kill();
        live.clear();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_EmitKill100k(benchmark::State& state) {
    EmitAndKill(state, false);
}
void BM_EmitKill100kWithQueryList(benchmark::State& state) {
    EmitAndKill(state, true);
}
BENCHMARK(BM_EmitKill100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmitKill100kWithQueryList)->Unit(benchmark::kMillisecond);

}  // namespace
