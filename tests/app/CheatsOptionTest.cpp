// The developer's cheat button on the game screen: a release build shows it only with --cheats,
// a debug build always. Judged on the pictures of real headless runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/StartUpRun.h"
#include "platform/Log.h"
#include "platform/render/Image.h"

namespace {

namespace fs = std::filesystem;

// The last frame of a run over a new data folder, two frames into the game screen.
std::vector<uint8_t> Frame(bool debugBuild, bool cheats) {
    fs::path dir = fs::temp_directory_path() / ("gl_cheats_" + std::to_string(getpid()));
    fs::remove_all(dir);
    std::string data = dir.string();
    std::vector<std::string> args = {"--headless", "--frames", "3000", "--data-dir", data};
    if (cheats) args.push_back("--cheats");
    game::App app;
    app.SetDebugBuild(debugBuild);
    app.SetCaptureLastFrame(true);
    // Through the splash and the first launch's consent to the game screen, then two frames.
    apptest::StartUpRun run;
    EXPECT_EQ(run.Main(args, &app), 0);
    EXPECT_GT(run.readyFrame, 0);
    EXPECT_EQ(app.options().cheats, cheats);
    EXPECT_EQ(app.cheatsShown(), debugBuild || cheats);
    fs::remove_all(dir);
    return app.lastFrame().bytes();
}

TEST(CheatsOption, ReleaseBuildShowsTheCheatButtonOnlyWithTheOption) {
    engine::Log::SetStderr(false);
    std::vector<uint8_t> release = Frame(false, false);
    std::vector<uint8_t> releaseWithOption = Frame(false, true);
    ASSERT_FALSE(release.empty());
    // The same screen but for the button, drawn with the option only.
    EXPECT_NE(release, releaseWithOption);
    engine::Log::SetStderr(true);
}

TEST(CheatsOption, DebugBuildShowsItWithoutTheOption) {
    game::App app;
    const char* argv[] = {"gridlegion", "--headless"};
    ASSERT_FALSE(app.Parse(2, argv));
    app.SetDebugBuild(true);
    EXPECT_TRUE(app.cheatsShown());
    app.SetDebugBuild(false);
    EXPECT_FALSE(app.cheatsShown());
}

}  // namespace
