// Object pool throughput: hand out and take back 100,000 copies of a template.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/scene/ObjectPool.h"
#include "platform/scene/SceneObject.h"

namespace {

struct Bullet : engine::ComponentT<Bullet> {
    int hits = 0;
    void OnPoolSpawn() override { hits = 0; }
};

std::unique_ptr<engine::SceneObject> MakeTemplate() {
    auto t = engine::SceneObject::CreateDetached("bullet");
    t->AddComponent<Bullet>();
    return t;
}

// Spawn N then despawn N, with copies already kept (the steady state of a battle).
void BM_PoolSpawnDespawn(benchmark::State& state, bool notices) {
    engine::Log::SetStderr(false);
    engine::Engine eng;
    auto tmpl = MakeTemplate();
    engine::ObjectPool& pool = eng.pool();
    pool.sendNotices = notices;
    const auto n = static_cast<size_t>(state.range(0));
    pool.Prewarm(*tmpl, n);
    std::vector<engine::SceneObject*> live(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) live[i] = pool.Spawn(*tmpl);
        for (size_t i = 0; i < n; ++i) pool.Despawn(live[i]);
    }
    if (pool.CountKept(*tmpl) != n) state.SkipWithError("copies lost");
    engine::Log::SetStderr(true);
}
BENCHMARK_CAPTURE(BM_PoolSpawnDespawn, quiet, false)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PoolSpawnDespawn, notices, true)->Arg(100000)->Unit(benchmark::kMillisecond);

// Cold: every copy is a new Instantiate (first emission of a battle).
void BM_PoolColdSpawn(benchmark::State& state) {
    engine::Log::SetStderr(false);
    const auto n = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        {
            engine::Engine eng;
            auto tmpl = MakeTemplate();
            state.ResumeTiming();
            for (size_t i = 0; i < n; ++i) eng.pool().Spawn(*tmpl);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_PoolColdSpawn)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
