// Launches of the program over one data folder: each counts itself in the profile, and from the
// second launch on the first tutorials count as done, so a returning player is not led back into them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "StartUpRun.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/User.h"

namespace {

namespace fs = std::filesystem;

TEST(Session, EveryLaunchCountsAndTheSecondMarksTheFirstTutorialsDone) {
    fs::path dir = fs::temp_directory_path() / ("gl_session_" + std::to_string(getpid()));
    fs::remove_all(dir);
    std::string data = (dir / "data").string();
    engine::Log::SetStderr(false);
    auto launch = [&] {
        apptest::StartUpRun run;
        EXPECT_EQ(run.Main({"--headless", "--frames", "2000", "--data-dir", data}), 0);
        EXPECT_GT(run.readyFrame, 0);
        engine::DataFolder::SetOverride(data);
        std::optional<game::UserData> stored =
            game::DataPersistent::ReadDataExist<game::UserData>(game::User::UserDataPath, true);
        engine::DataFolder::SetOverride({});
        return stored.value_or(game::UserData{});
    };
    game::UserData first = launch();
    EXPECT_EQ(first.sessionCount, 0);
    EXPECT_TRUE(first.completedTutID.empty());
    EXPECT_NE(first.items[game::ItemID::day_of_year], 0);
    game::UserData second = launch();
    EXPECT_EQ(second.sessionCount, 1);
    EXPECT_EQ(second.completedTutID, (std::vector<int32_t>{0, 6}));  // Level1, Level2
    EXPECT_EQ(launch().completedTutID, (std::vector<int32_t>{0, 6}));
    engine::Log::SetStderr(true);
    fs::remove_all(dir);
}

}  // namespace
