#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Settings.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gl-settings-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        Log::SetStderr(false);
        DataFolder::SetOverride(dir);
        Settings::UseFile({});
    }
    void TearDown() override {
        Settings::Reset();
        DataFolder::SetOverride({});
        Log::SetStderr(true);
        fs::remove_all(dir);
    }
    void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    std::vector<fs::path> Listing() {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
};

using SettingsFile = TempFolder;
using FilesHelper = TempFolder;

TEST_F(SettingsFile, ValuesRoundTripThroughTheFileWithTheirTypes) {
    EXPECT_EQ(Settings::FilePath(), dir / "settings.json");
    EXPECT_EQ(Settings::GetInt("BossLevel5", 42), 42);
    Settings::SetInt("BossLevel5", 1);
    Settings::SetFloat("Music Volume", 0.25f);
    EXPECT_TRUE(Settings::HasKey("Music Volume"));
    EXPECT_EQ(Settings::GetInt("Music Volume", -1), -1);  // stored as a float
    EXPECT_EQ(Settings::GetFloat("BossLevel5", -1), -1);  // stored as an int
    ASSERT_TRUE(Settings::Save());

    Settings::Reset();  // as after a restart
    EXPECT_EQ(Settings::GetInt("BossLevel5"), 1);
    EXPECT_FLOAT_EQ(Settings::GetFloat("Music Volume"), 0.25f);
    Settings::DeleteKey("BossLevel5");
    EXPECT_FALSE(Settings::HasKey("BossLevel5"));
    ASSERT_TRUE(Settings::SaveIfDirty());
    Settings::Reset();
    EXPECT_FALSE(Settings::HasKey("BossLevel5"));
    EXPECT_EQ(Listing(), (std::vector<fs::path>{"settings.json"}));  // no temporary files left
}

TEST_F(SettingsFile, DamagedFileIsKeptAsideAndDefaultsUsed) {
    const char* damaged[] = {"{\"Music Volume\": 0.5,", "[1, 2]", "{\"SFX Volume\": \"loud\"}", ""};
    for (const char* text : damaged) {
        Write(dir / "settings.json", text);
        Settings::Reset();
        Log::Capture cap;
        EXPECT_FLOAT_EQ(Settings::GetFloat("Music Volume", 1.0f), 1.0f) << text;
        EXPECT_TRUE(cap.ContainsError("is damaged")) << text;
        std::vector<fs::path> files = Listing();
        ASSERT_EQ(files.size(), 1u) << text;
        EXPECT_EQ(files[0].string().rfind("settings.json.corrupt-", 0), 0u) << files[0];
        EXPECT_EQ(Files::ReadAll(dir / files[0]).value(), text);  // the old bytes are not lost
        Settings::SetFloat("Music Volume", 0.5f);
        ASSERT_TRUE(Settings::Save());
        Settings::Reset();
        EXPECT_FLOAT_EQ(Settings::GetFloat("Music Volume"), 0.5f);
        fs::remove(dir / files[0]);
        fs::remove(dir / "settings.json");
    }
}

TEST_F(FilesHelper, AtomicWriteReplacesWholeFileOrReportsWhy) {
    fs::path p = dir / "record";
    ASSERT_TRUE(Files::WriteAtomic(p, "first version, longer"));
    ASSERT_TRUE(Files::WriteAtomic(p, std::string("second\0bytes", 12)));
    EXPECT_EQ(Files::ReadAll(p).value(), std::string("second\0bytes", 12));
    EXPECT_EQ(Listing(), (std::vector<fs::path>{"record"}));

    FileResult bad = Files::WriteAtomic(dir / "missing" / "record", "x");
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find("missing"), std::string::npos);
    std::string err;
    EXPECT_FALSE(Files::ReadAll(dir / "nothing", &err));
    EXPECT_NE(err.find("nothing"), std::string::npos);

    // Two damaged copies in the same second do not overwrite each other.
    auto a = Files::MoveAside(p);
    ASSERT_TRUE(Files::WriteAtomic(p, "again"));
    auto b = Files::MoveAside(p);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(Files::ReadAll(*a).value(), std::string("second\0bytes", 12));
    EXPECT_EQ(Files::ReadAll(*b).value(), "again");
    EXPECT_FALSE(Files::MoveAside(dir / "nothing"));
}

TEST(DataFolderTest, OverrideThenXdgThenHome) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string savedXdg = xdg ? xdg : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    DataFolder::SetOverride({});
    EXPECT_EQ(DataFolder::Resolve(), fs::path("/tmp/xdg-test/grid-legion"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder::Resolve(), fs::path(std::getenv("HOME")) / ".local/share/grid-legion");
    DataFolder::SetOverride("/tmp/over");
    EXPECT_EQ(DataFolder::Resolve(), fs::path("/tmp/over"));
    DataFolder::SetOverride({});
    if (xdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace
