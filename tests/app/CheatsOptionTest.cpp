// The developer's cheat button on the game screen: a release build shows it only with --cheats,
// a debug build always. Judged on the pictures of real headless runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "platform/Log.h"
#include "platform/render/Image.h"

namespace {

namespace fs = std::filesystem;

// The last frame of a two-frame run over a new data folder.
std::vector<uint8_t> Frame(bool debugBuild, bool cheats) {
    fs::path dir = fs::temp_directory_path() / ("gl_cheats_" + std::to_string(getpid()));
    fs::remove_all(dir);
    std::string data = dir.string();
    std::vector<const char*> argv = {"gridlegion", "--headless", "--frames", "2", "--data-dir", data.c_str()};
    if (cheats) argv.push_back("--cheats");
    game::App app;
    app.SetDebugBuild(debugBuild);
    app.SetCaptureLastFrame(true);
    EXPECT_EQ(app.Main(static_cast<int>(argv.size()), argv.data()), 0);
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
