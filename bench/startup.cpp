// Start-up: from the program's Main to the first frame in which the game scene takes touches (the
// splash's steps, the consent popup agreed to by the bot on a first launch, the game scene's
// background load, the loader's bar and fade). Headless, as tests and the bot run it.
//
// BM_StartUpFirstLaunch runs once per process on a fresh data folder, so the art, fonts and
// content are read cold, as at a real process start. BM_StartUpReturning is a returning
// player's launch after that (what is cached for the process stays cached).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Autoplay.h"
#include "game/SceneName.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "ui/Loader.h"

namespace {

namespace fs = std::filesystem;

// Agrees to the consent popup and stops the run in the first frame the game scene is ready.
class StopWhenReady : public engine::System {
public:
    explicit StopWhenReady(engine::Engine& e, int64_t& frames) : engine_(e), frames_(frames) {}
    void LateUpdate() override {
        game::Autoplay::TapConsent();
        if (game::Loader::IsSceneReady(game::SceneName::GameScene)) {
            frames_ = engine::Time::frameCount();
            engine_.Quit();
        }
    }

private:
    engine::Engine& engine_;
    int64_t& frames_;
};

fs::path DataDir() {
    static fs::path dir = fs::temp_directory_path() / ("gl-bench-startup-" + std::to_string(getpid()));
    return dir;
}

int64_t Launch() {
    int64_t frames = 0;
    game::App app;
    std::string data = DataDir().string();
    std::vector<const char*> argv = {"gridlegion", "--headless", "--frames", "100000", "--data-dir", data.c_str()};
    app.SetOnEngineReady([&](engine::Engine& e) { e.AddSystem(std::make_unique<StopWhenReady>(e, frames)); });
    app.Main(static_cast<int>(argv.size()), argv.data());
    return frames;
}

void BM_StartUpFirstLaunch(benchmark::State& state) {
    engine::Log::SetStderr(false);
    fs::remove_all(DataDir());
    int64_t frames = 0;
    for (auto _ : state) frames = Launch();
    state.counters["frames"] = static_cast<double>(frames);
    if (frames == 0) state.SkipWithError("the game scene was never ready");
}
BENCHMARK(BM_StartUpFirstLaunch)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartUpReturning(benchmark::State& state) {
    int64_t frames = 0;
    for (auto _ : state) frames = Launch();
    state.counters["frames"] = static_cast<double>(frames);
    if (frames == 0) state.SkipWithError("the game scene was never ready");
    fs::remove_all(DataDir());
}
BENCHMARK(BM_StartUpReturning)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
