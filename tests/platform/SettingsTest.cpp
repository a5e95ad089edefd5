/*
 * Checks that stored data survives restarts, damage, unreadable files, failed writes and
 * interrupted saves. Each fixture test gets a temporary folder of its own and redirects the data
 * folder there. Resetting the settings drops what is in memory, so the next access reads the file
 * again, as a new run would. Captured log lines and folder listings then show what was reported
 * and what was left on disk. The last test needs no folder and checks only how the data path is
 * chosen.
 */
#include <gtest/gtest.h>
#include <sys/file.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/DeniedRead.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps runs at the same time from sharing a folder.
        dir = fs::temp_directory_path() / ("gl-settings-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        Log::SetStderr(false);
        DataFolder::SetOverride(dir);
        // An empty path drops a file chosen by an earlier test, so the location follows the data
        // folder again.
        Settings::UseFile({});
    }
    void TearDown() override {
        // The folder is removed last, after the settings and the override have let go of it.
        Settings::Reset();
        DataFolder::SetOverride({});
        Log::SetStderr(true);
        fs::remove_all(dir);
    }
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the caller goes on.
    void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    std::vector<fs::path> Listing() {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        // Directory iteration has no fixed order, so the names are sorted to make listings
        // comparable.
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
    // A getter of the other type returns its default and converts nothing: 0.25 does not become 0,
    // nor the stored 1 a 1.0.
    EXPECT_EQ(Settings::GetInt("Music Volume", -1), -1);  // stored as a float
    EXPECT_EQ(Settings::GetFloat("BossLevel5", -1), -1);  // stored as an int
    ASSERT_TRUE(Settings::Save());

    Settings::Reset();  // as after a restart
    EXPECT_EQ(Settings::GetInt("BossLevel5"), 1);
    EXPECT_FLOAT_EQ(Settings::GetFloat("Music Volume"), 0.25f);
    Settings::DeleteKey("BossLevel5");
    EXPECT_FALSE(Settings::HasKey("BossLevel5"));
    // The deletion has to reach the file too, or the reload below would bring the key back.
    ASSERT_TRUE(Settings::SaveIfDirty());
    Settings::Reset();
    EXPECT_FALSE(Settings::HasKey("BossLevel5"));
    EXPECT_EQ(Listing(), (std::vector<fs::path>{"settings.json"}));  // no temporary files left
}

TEST_F(SettingsFile, DamagedFileIsKeptAsideAndDefaultsUsed) {
    // Among these are cut-off text, an array as the root and a string where a number belongs. One
    // bad value is enough for the whole file to count as damaged.
    const char* damaged[] = {"{\"Music Volume\": 0.5,", "[1, 2]", "{\"SFX Volume\": \"loud\"}", ""};
    for (const char* text : damaged) {
        Write(dir / "settings.json", text);
        Settings::Reset();
        // Started before the first read, because that read, not Reset, loads the file and logs the
        // damage.
        Log::Capture cap;
        EXPECT_FLOAT_EQ(Settings::GetFloat("Music Volume", 1.0f), 1.0f) << text;
        EXPECT_TRUE(cap.ContainsError("is damaged")) << text;
        std::vector<fs::path> files = Listing();
        ASSERT_EQ(files.size(), 1u) << text;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(files[0].string().rfind("settings.json.corrupt-", 0), 0u) << files[0];
        EXPECT_EQ(Files::ReadAll(dir / files[0]).value(), text);  // the old bytes are not lost
        Settings::SetFloat("Music Volume", 0.5f);
        ASSERT_TRUE(Settings::Save());
        Settings::Reset();
        EXPECT_FLOAT_EQ(Settings::GetFloat("Music Volume"), 0.5f);
        // Both files go, so the next round finds exactly one file again.
        fs::remove(dir / files[0]);
        fs::remove(dir / "settings.json");
    }
}

TEST_F(SettingsFile, FileThatCannotBeOpenedIsLeftAsItIsAndNeverWritten) {
    // What the player had must survive a session that could not read it.
    using ReadAs = std::function<bool(const std::function<void()>&)>;
    // Runs the read under the condition that readAs sets up. A false from readAs means the
    // condition could not be created; the remaining checks are then skipped and the caller is
    // told.
    auto check = [&](const char* what, const ReadAs& readAs) {
        std::vector<fs::path> before = Listing();
        Log::Capture cap;
        bool ran = readAs([&] {
            Settings::Reset();
            EXPECT_FLOAT_EQ(Settings::GetFloat("Music Volume", 1.0f), 1.0f) << what;
        });
        if (!ran) return false;
        EXPECT_TRUE(cap.ContainsError("cannot be opened")) << what;
        EXPECT_TRUE(cap.ContainsError("left as it is")) << what;
        Settings::SetFloat("Music Volume", 0.5f);  // works in memory
        EXPECT_FLOAT_EQ(Settings::GetFloat("Music Volume"), 0.5f) << what;
        // The refusal outlasts the failed read: saving now would replace the player's values with
        // defaults and this one change.
        EXPECT_FALSE(Settings::Save()) << what;
        for (int frame = 0; frame < 100; ++frame) EXPECT_FALSE(Settings::SaveIfDirty()) << what;
        EXPECT_TRUE(cap.ContainsError("Settings not saved: " + (dir / "settings.json").string())) << what;
        EXPECT_EQ(cap.errorCount(), 2u) << what;  // the read and one refusal, not one a frame
        EXPECT_EQ(Listing(), before) << what;     // nothing moved aside, no temporary file
        return true;
    };

    fs::create_directories(dir / "settings.json");
    Write(dir / "settings.json" / "inside", "x");
    // A folder under the file's name makes the read fail by itself, so the callback runs it
    // directly.
    check("a folder in its place", [](const std::function<void()>& read) {
        read();
        return true;
    });
    EXPECT_EQ(Files::ReadAll(dir / "settings.json" / "inside").value(), "x");
    fs::remove_all(dir / "settings.json");

    Write(dir / "settings.json", "{\"Music Volume\": 0.75}");
    bool denied = check("no permission", [&](const std::function<void()>& read) {
        return testutil::WithReadDenied(dir / "settings.json", read);
    });
    EXPECT_EQ(Files::ReadAll(dir / "settings.json").value(), "{\"Music Volume\": 0.75}");
    // Skipping comes last, so the folder case and the check of the untouched file still count.
    if (!denied) GTEST_SKIP() << "root cannot switch users here, so \"Permission denied\" was not tried";
}

TEST_F(SettingsFile, FailedSaveIsLoggedOnceAndTriedLessAndLessOften) {
    // A folder that is not there fails every write, like a full disk does.
    fs::path file = dir / "gone" / "settings.json";
    Settings::UseFile(file);
    Settings::SetInt("BossLevel5", 1);
    Log::Capture cap;
    // The caller hears of the failure in every frame, while the log gets a single error for all
    // 2000.
    for (int frame = 0; frame < 2000; ++frame) EXPECT_FALSE(Settings::SaveIfDirty());
    EXPECT_EQ(cap.errorCount(), 1u);
    EXPECT_TRUE(cap.ContainsError("Settings not saved: " + file.string()));

    // Once it can be written it is, within about a minute of frames, and that is said too.
    fs::create_directories(file.parent_path());
    // Counts the calls until the next retry falls due. At 60 frames a second, 4000 frames are
    // about 67 seconds.
    int frames = 0;
    while (!Settings::SaveIfDirty() && frames < 4000) ++frames;
    EXPECT_LT(frames, 4000);
    EXPECT_EQ(Files::ReadAll(file).value_or(""), "{\n  \"BossLevel5\": 1\n}\n");
    // Stays empty if no such line was logged, and the sscanf below then stops the test.
    std::string recovered;
    for (const auto& line : cap.lines())
        if (line.text.rfind("Settings saved again", 0) == 0) recovered = line.text;
    // Far fewer tries than frames: "after N failed tries".
    int tries = 0;
    ASSERT_EQ(std::sscanf(recovered.c_str(), "Settings saved again, after %d failed tr", &tries), 1) << recovered;
    // At least 2 shows that the write was retried; at most 12 shows that the waits grow, as a try
    // per frame would give more than 2000.
    EXPECT_GE(tries, 2);
    EXPECT_LE(tries, 12);
    EXPECT_EQ(cap.errorCount(), 1u);
}

TEST_F(FilesHelper, StartUpRemovesOnlyStaleTemporariesOfTheDataFolder) {
    fs::path data = dir / "data";
    fs::create_directories(data / "sub");
    // Matches the name pattern but is a folder, so it must stay.
    fs::create_directories(data / ".folder.tmp-abcdef");
    // The pattern is a dot, a name, ".tmp-" and exactly six letters or digits.
    const char* stale[] = {".UserDataPath.tmp-Ab3dE9", ".settings.json.tmp-Q1w2E3"};
    // Each name misses the pattern in one way, such as no leading dot, five or seven characters at
    // the end, an underscore among them or no name before ".tmp-". The last one does match and is
    // spared only by its lock.
    const char* kept[] = {".hidden", "keep.tmp-Ab3dE9", ".UserDataPath.tmp-Ab3dE", ".UserDataPath.tmp-Ab3dE9x",
                          ".UserDataPath.tmp-Ab_dE9", "..tmp-Ab3dE9", "UserDataPath", ".busy.tmp-Xy12Zw"};
    for (const char* name : stale) Write(data / name, "half a save");
    for (const char* name : kept) Write(data / name, "keep");
    Write(data / "sub" / ".UserDataPath.tmp-Ab3dE9", "below the folder");
    Write(dir / ".UserDataPath.tmp-Ab3dE9", "outside the folder");
    // Neither the link nor the file it points to may be removed.
    fs::create_symlink(dir / ".UserDataPath.tmp-Ab3dE9", data / ".link.tmp-Ab3dE9");
    // A save in progress in another run holds its temporary file locked.
    int busy = ::open((data / ".busy.tmp-Xy12Zw").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    // An flock belongs to the open file description, so it also conflicts with a descriptor opened
    // separately in this same process. It must be held until the clean-up has run.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    Log::Capture cap;
    DataFolder::SetOverride(data);
    EXPECT_EQ(DataFolder::Path(), data);
    ::close(busy);
    EXPECT_TRUE(cap.Contains("Removed 2 unfinished temporary files of interrupted saves from " + data.string()));
    std::vector<fs::path> want = {".folder.tmp-abcdef", ".link.tmp-Ab3dE9", "sub"};
    for (const char* name : kept) want.push_back(name);
    std::sort(want.begin(), want.end());
    std::vector<fs::path> left;
    for (auto& e : fs::directory_iterator(data)) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, want);
    EXPECT_TRUE(fs::exists(data / "sub" / ".UserDataPath.tmp-Ab3dE9"));
    EXPECT_TRUE(fs::exists(dir / ".UserDataPath.tmp-Ab3dE9"));
}

TEST_F(FilesHelper, AtomicWriteReplacesWholeFileOrReportsWhy) {
    fs::path p = dir / "record";
    ASSERT_TRUE(Files::WriteAtomic(p, "first version, longer"));
    // The explicit length keeps the zero byte and what follows: 6 + 1 + 5 = 12 bytes. The text is
    // also shorter than the first, so leftovers of the old content would show.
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
    // The returned path leads to the moved bytes, and the second move has not touched the first
    // copy.
    EXPECT_EQ(Files::ReadAll(*a).value(), std::string("second\0bytes", 12));
    EXPECT_EQ(Files::ReadAll(*b).value(), "again");
    EXPECT_FALSE(Files::MoveAside(dir / "nothing"));
}

TEST(DataFolderTest, OverrideThenXdgThenHome) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Copied because the string behind getenv may change once setenv runs.
    std::string savedXdg = xdg ? xdg : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    DataFolder::SetOverride({});
    EXPECT_EQ(DataFolder::Resolve(), fs::path("/tmp/xdg-test/grid-legion"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataFolder::Resolve(), fs::path(std::getenv("HOME")) / ".local/share/grid-legion");
    DataFolder::SetOverride("/tmp/over");
    // The override wins over the environment and is used as given, with no folder name appended.
    EXPECT_EQ(DataFolder::Resolve(), fs::path("/tmp/over"));
    DataFolder::SetOverride({});
    // Restored only if it was set before; otherwise unset is already the state the test found.
    if (xdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
}

}  // namespace
