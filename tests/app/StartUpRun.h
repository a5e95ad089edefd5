#pragma once
// Runs the program as a player starts it: the splash, the consent popup on a fresh data folder
// (agreed to with a tap on its button, as a player would), then the game scene. The run stops
// `framesAfter` frames after the game scene first takes touches (its loader gone), or at the
// --frames cap on the command line.
//
//     StartUpRun run;
//     EXPECT_EQ(run.Main({"--headless", "--frames", "2000", "--data-dir", dir}), 0);
//     EXPECT_GT(run.readyFrame, 0);

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/Autoplay.h"
#include "game/SceneName.h"
#include "platform/Engine.h"
#include "platform/System.h"
#include "platform/Time.h"
#include "ui/Loader.h"

namespace apptest {

struct StartUpRun {
    int framesAfter = 2;
    // The frame in which the game scene was first ready for touches; 0 when it never was.
    int64_t readyFrame = 0;
    // Agree to the consent popup as the bot does; taps given to it.
    bool tapConsent = true;
    int consentTaps = 0;
    // Set before Main to look at the app (its last frame, its options) in a test.
    std::function<void(game::App&)> beforeRun;
    // Called at the end of every frame (after the routines), with the frame's number.
    std::function<void(int64_t frame)> eachFrame;

    class Watch : public engine::System {
    public:
        Watch(engine::Engine& e, StartUpRun& run) : engine_(e), run_(run) {}
        void LateUpdate() override {
            if (run_.eachFrame) run_.eachFrame(engine::Time::frameCount());
            if (run_.tapConsent && game::Autoplay::TapConsent()) ++run_.consentTaps;
            if (!run_.readyFrame && game::Loader::IsSceneReady(game::SceneName::GameScene))
                run_.readyFrame = engine::Time::frameCount();
            if (run_.readyFrame && engine::Time::frameCount() >= run_.readyFrame + run_.framesAfter) engine_.Quit();
        }

    private:
        engine::Engine& engine_;
        StartUpRun& run_;
    };

    int Main(const std::vector<std::string>& args, game::App* app = nullptr) {
        game::App own;
        game::App& a = app ? *app : own;
        std::vector<const char*> argv = {"gridlegion"};
        for (const auto& s : args) argv.push_back(s.c_str());
        a.SetOnEngineReady([this](engine::Engine& e) { e.AddSystem(std::make_unique<Watch>(e, *this)); });
        if (beforeRun) beforeRun(a);
        return a.Main(static_cast<int>(argv.size()), argv.data());
    }
};

}  // namespace apptest
