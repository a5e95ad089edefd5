// The log file: every line timed, and the file kept to about its size limit with one old copy.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gl-log-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        Log::SetStderr(false);
    }
    void TearDown() override {
        Log::CloseFile();
        Log::SetStderr(true);
        fs::remove_all(dir);
    }
    static std::vector<std::string> Lines(const fs::path& p) {
        std::ifstream in(p);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    std::vector<fs::path> Listing() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
};

TEST_F(LogFile, EveryLineStartsWithItsTime) {
    ASSERT_TRUE(Log::OpenFile(dir / "log.txt"));
    Log::Info("Scene 'GameScene' loaded");
    Log::Error("Settings not saved");
    Log::CloseFile();
    std::vector<std::string> lines = Lines(dir / "log.txt");
    ASSERT_EQ(lines.size(), 2u);
    const std::regex timed(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} [+-]\d{4} (.*))");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, timed)) << lines[0];
    EXPECT_EQ(m[1], "Scene 'GameScene' loaded");
    ASSERT_TRUE(std::regex_match(lines[1], m, timed)) << lines[1];
    EXPECT_EQ(m[1], "Error: Settings not saved");
}

TEST_F(LogFile, RotatesAtItsLimitKeepingOneOldCopy) {
    EXPECT_EQ(Log::RotatedPath(dir / "log.txt"), dir / "log.1.txt");
    // A file already past the limit (from runs before) is rotated when opened; an older copy goes.
    std::ofstream(dir / "log.1.txt") << "oldest\n";
    std::ofstream(dir / "log.txt") << std::string(Log::kMaxFileBytes, 'x') << "\nlast line of an old run\n";
    ASSERT_TRUE(Log::OpenFile(dir / "log.txt"));
    EXPECT_EQ(Lines(dir / "log.1.txt").back(), "last line of an old run");
    EXPECT_EQ(fs::file_size(dir / "log.txt"), 0u);

    // Written past the limit, as long play does: the file starts again, the rest is the old copy.
    const std::string filler(1000, '.');
    const int count = static_cast<int>(Log::kMaxFileBytes / 1000) * 3 / 2;
    for (int i = 0; i < count; ++i) Log::Info("line ", i, " ", filler);
    EXPECT_EQ(Listing(), (std::vector<fs::path>{"log.1.txt", "log.txt"}));
    for (const char* name : {"log.txt", "log.1.txt"}) {
        EXPECT_LE(fs::file_size(dir / name), Log::kMaxFileBytes + 1100) << name;
    }
    // No line is lost across the last rotation: the old copy runs on into the new file.
    std::vector<std::string> old = Lines(dir / "log.1.txt"), current = Lines(dir / "log.txt");
    ASSERT_FALSE(old.empty());
    ASSERT_FALSE(current.empty());
    auto number = [](const std::string& line) {
        size_t at = line.find("line ");
        return at == std::string::npos ? -1 : std::stoi(line.substr(at + 5));
    };
    EXPECT_EQ(number(current.back()), count - 1);
    EXPECT_EQ(number(current.front()), number(old.back()) + 1);
    EXPECT_EQ(number(old.back()) - number(old.front()) + 1, static_cast<int>(old.size()));
}

}  // namespace
