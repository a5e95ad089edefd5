// Starting the game on a data folder as a player may have left it: a file named as the folder,
// a record file that cannot be opened, temporaries of killed saves, a log grown large.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "StartUpRun.h"
#include "app/App.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

class DataFolderRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gl-datarun-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        engine::Log::SetStderr(false);
    }
    void TearDown() override {
        engine::Log::SetStderr(true);
        engine::DataFolder::SetOverride({});
        fs::remove_all(dir);
    }
    // Runs the game in this process with these arguments; returns the exit code, stderr in err.
    // With `run`, the run goes on until the game scene is up.
    int Run(std::vector<std::string> args, apptest::StartUpRun* run = nullptr) {
        std::vector<const char*> argv = {"gridlegion"};
        for (const auto& a : args) argv.push_back(a.c_str());
        std::ostringstream captured;
        std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
        int code = run ? run->Main(args) : game::App().Main(static_cast<int>(argv.size()), argv.data());
        std::cerr.rdbuf(old);
        err = captured.str();
        return code;
    }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir;
    std::string err;
};

TEST_F(DataFolderRun, DataDirThatIsNoFolderStopsWithAMessage) {
    fs::path file = dir / "notes.txt";
    std::ofstream(file) << "mine";
    struct Case {
        fs::path dataDir;
        const char* says;
    };
    const Case cases[] = {{file, " is a file, not a folder"}, {file / "saves", " cannot be created"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Run({"--headless", "--data-dir", c.dataDir.string()}), 1) << c.dataDir;
        EXPECT_NE(err.find("--data-dir: " + c.dataDir.string() + c.says), std::string::npos) << err;
        EXPECT_EQ(Read(file), "mine");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

TEST_F(DataFolderRun, GameStartsOnAnUntidyFolderAndLeavesWhatItCannotOpen) {
    fs::path data = dir / "data";
    fs::create_directories(data / "UserDataPath");
    std::ofstream(data / "UserDataPath" / "inside") << "the player's";
    std::ofstream(data / ".ShopManagerPath.tmp-Ab3dE9") << "half a save";
    std::ofstream(data / "log.txt") << std::string(engine::Log::kMaxFileBytes, 'x') << "\nlast line of an old run\n";

    engine::Log::Capture cap;
    apptest::StartUpRun run;
    ASSERT_EQ(Run({"--headless", "--frames", "2000", "--data-dir", data.string()}, &run), 0) << err;
    EXPECT_GT(run.readyFrame, 0);
    // Cleared as the folder is first used, after the log file is open: the log keeps the line.
    const std::string removed = "Removed 1 unfinished temporary file of interrupted saves from " + data.string();
    EXPECT_TRUE(cap.Contains(removed));
    EXPECT_NE(Read(data / "log.txt").find(removed), std::string::npos);

    EXPECT_EQ(Read(data / "UserDataPath" / "inside"), "the player's");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data)) names.push_back(e.path().filename().string());
    for (const auto& n : names) {
        EXPECT_EQ(n.find("corrupt"), std::string::npos) << n;
        EXPECT_EQ(n.find(".tmp-"), std::string::npos) << n;
    }
    EXPECT_TRUE(fs::exists(data / "ShopManagerPath"));  // the other records are saved as usual
    EXPECT_NE(Read(data / "log.1.txt").find("last line of an old run"), std::string::npos);

    // This run's log: every line timed, and the player told what happened to the profile.
    std::istringstream log(Read(data / "log.txt"));
    const std::regex timed(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d{4} .*)");
    int lines = 0;
    for (std::string line; std::getline(log, line); ++lines) EXPECT_TRUE(std::regex_match(line, timed)) << line;
    EXPECT_GT(lines, 0);
    std::string text = Read(data / "log.txt");
    EXPECT_NE(text.find((data / "UserDataPath").string() + " failed: it cannot be opened (it is a folder, not a file)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Not saving " + (data / "UserDataPath").string()), std::string::npos) << text;
}

}  // namespace
