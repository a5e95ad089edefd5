#pragma once
// A real start of the program (StartUpRun) with a script played once the game scene takes
// touches: each step runs at the end of a frame until it answers true, then the next one starts.
// The run ends two frames after the last step, or at the --frames cap.
//
//     apptest::StepRun run;
//     run.steps = {[] { engine::Input::InjectKeyPress("F1"); return true; },
//                  [] { return engine::DebugPanel::Current()->isOpen(); }};
//     EXPECT_EQ(run.Main({"--headless", "--frames", "3000", "--data-dir", dir}), 0);
//     EXPECT_TRUE(run.finished());

#include <functional>
#include <string>
#include <vector>

#include "app/StartUpRun.h"
#include "platform/Engine.h"

namespace apptest {

struct StepRun {
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    StartUpRun run;

    bool finished() const { return next == steps.size(); }

    int Main(const std::vector<std::string>& args, game::App* app = nullptr) {
        run.framesAfter = 1 << 30;
        run.eachFrame = [this](int64_t) {
            if (!run.readyFrame) return;
            if (next < steps.size() && steps[next]()) ++next;
            if (finished() && ++after_ >= 2) engine::Engine::Current().Quit();
        };
        return run.Main(args, app);
    }

private:
    int after_ = 0;
};

}  // namespace apptest
