// Routine scheduling cost: many live routines that each wait one frame, resumed in one frame.

#include <benchmark/benchmark.h>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/scene/SceneObject.h"

namespace {

struct Host : engine::ComponentT<Host> {};

engine::Routine EveryFrame(int64_t* resumes) {
    for (;;) {
        co_await engine::NextFrame();
        ++*resumes;
    }
}

// One frame with N routines due (the whole frame loop, not only the scheduler).
void BM_RoutinesResumedInOneFrame(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::Engine eng;
    Host* host = engine::SceneObject::Create("host")->AddComponent<Host>();
    int64_t resumes = 0;
    for (int64_t i = 0; i < state.range(0); ++i) host->StartRoutine(EveryFrame(&resumes));
    eng.RunFrame();
    resumes = 0;
    for (auto _ : state) eng.RunFrame();
    if (resumes != state.range(0) * static_cast<int64_t>(state.iterations()))
        state.SkipWithError("missed resumes");
    state.counters["routines"] = static_cast<double>(state.range(0));
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_RoutinesResumedInOneFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same routines spread over 10,000 owner components.
void BM_RoutinesOnManyOwners(benchmark::State& state) {
    engine::Log::SetStderr(false);
    engine::Engine eng;
    int64_t resumes = 0;
    for (int64_t i = 0; i < state.range(0); ++i) {
        engine::SceneObject::Create("host")->AddComponent<Host>()->StartRoutine(EveryFrame(&resumes));
    }
    eng.RunFrame();
    for (auto _ : state) eng.RunFrame();
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_RoutinesOnManyOwners)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
