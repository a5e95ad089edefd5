// What analytics cost the main thread: 10,000 events sent through the analytics manager (as the
// game's hooks send them) while its writer thread appends them to the file. Goal: <= 5 ms per
// 10,000 events. The writer's flush after each batch is outside the timing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "profile/Services.h"
#include "services/FirebaseManager.h"

namespace {

namespace fs = std::filesystem;

void BM_Analytics10kEvents(benchmark::State& state) {
    engine::Log::SetStderr(false);
    fs::path dir = fs::temp_directory_path() / ("gl-bench-analytics-" + std::to_string(getpid()));
    fs::create_directories(dir);
    engine::DataFolder::SetOverride(dir);
    {
        engine::Engine engine;
        game::FirebaseManager::Install();
        game::FirebaseManager* fm = game::FirebaseManager::main();
        engine.RunUntil([&] { return fm->firebaseInitialized; }, 60);
        const bool viaHook = state.range(0) == 1;
        int64_t n = 0;
        for (auto _ : state) {
            for (int i = 0; i < 10000; ++i, ++n) {
                if (viaHook)
                    game::services::LogEvent("earn_virtual_currency",
                                             {{"item_id", std::string("Gold")}, {"value", n}, {"placement", std::string("Spin")}});
                else
                    fm->level_win(n, 95);
            }
            state.PauseTiming();
            fm->service()->Flush();
            state.ResumeTiming();
        }
        state.SetLabel(viaHook ? "services::LogEvent, 3 params" : "level_win, 2 params + its log line");
        game::FirebaseManager::Uninstall();
        engine.RunFrames(1);
    }
    engine::DataFolder::SetOverride({});
    fs::remove_all(dir);
}
BENCHMARK(BM_Analytics10kEvents)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
