// Record files in the data folder: saves, reads, damaged files kept aside, deletion.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "DataFolderFixture.h"
#include "Samples.h"
#include "platform/DataFolder.h"
#include "platform/DeniedRead.h"
#include "platform/Log.h"
#include "profile/DataPersistent.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are for exact comparison. A file that cannot be opened gives
// an empty string, the same as an empty file.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The stream closes on return, so a read right after the call sees
// all bytes. The parent folder must exist, since a failed open is not reported.
void WriteText(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Gives bare names, folders included, without descending into them. They are sorted because
// directory iteration has no fixed order.
std::vector<fs::path> FilesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    return files;
}

using DataPersistentTest = profiletest::DataFolderTest;

TEST_F(DataPersistentTest, EveryRecordSavesAndReadsBack) {
    engine::Log::Capture log;
    // The record's own type picks the template argument for the read, so one lambda serves all
    // five types. A failed ASSERT leaves only the lambda, and the remaining records are still
    // checked.
    auto check = [&](std::string_view name, const auto& record) {
        using T = std::remove_cvref_t<decltype(record)>;
        ASSERT_TRUE(DataPersistent::SaveData(name, record, true));
        fs::path full = dir_ / name;
        EXPECT_TRUE(log.Contains("Saving " + full.string() + " success!")) << name;
        std::optional<T> back = DataPersistent::ReadDataExist<T>(name, true);
        ASSERT_TRUE(back.has_value()) << name;
        EXPECT_TRUE(*back == record) << name;
    };
    check(RecordFiles::UserDataPath, test::SampleProfile());
    check(RecordFiles::TimeSchedulePath, test::SampleSchedules());
    check(RecordFiles::ShopManagerPath, test::SampleShop());
    check(RecordFiles::CollectionManagerPath, test::SampleCollections());
    check(RecordFiles::SpinTalentManagerPath, test::SampleSpin());
    // Saving again replaces the file; no temporary file is left behind.
    ASSERT_TRUE(DataPersistent::SaveData(RecordFiles::SpinTalentManagerPath, UserSpinTalent{1, false}, true));
    EXPECT_EQ(DataPersistent::ReadDataExist<UserSpinTalent>(RecordFiles::SpinTalentManagerPath, true),
              (UserSpinTalent{1, false}));
    // The folder must hold exactly the names in RecordFiles::all. A record added to that list
    // without a check above makes this comparison fail.
    std::vector<fs::path> want(std::begin(RecordFiles::all), std::end(RecordFiles::all));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(FilesIn(dir_), want);
}

// A first start looks like this: the read answers with no value, logs the path it tried and leaves
// the folder empty.
TEST_F(DataPersistentTest, MissingFileIsNoneAndCreatesNothing) {
    engine::Log::Capture log;
    EXPECT_FALSE(DataPersistent::ReadDataExist<UserData>("UserDataPath", true).has_value());
    EXPECT_TRUE(log.Contains("Could not find file '" + (dir_ / "UserDataPath").string() + "'"));
    EXPECT_TRUE(FilesIn(dir_).empty());
}

// These files can be opened but not decoded as the wanted record. They are renamed, which frees
// the name for a new record, unlike a file that cannot be opened, which blocks saving.
TEST_F(DataPersistentTest, UnreadableFileIsKeptAsideBeforeANewRecord) {
    std::string profile;
    {
        auto bytes = EncodeRecord(test::SampleProfile());
        profile.assign(bytes.begin(), bytes.end());
    }
    // A complete, well-formed record of the wrong type, so only the check of the root type can
    // refuse it.
    auto schedules = EncodeRecord(test::SampleSchedules());
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"zero length", "", "the stream is empty"},
        {"truncated", profile.substr(0, profile.size() / 2), "unexpected end of the stream"},
        {"not a record file", "{\"gold\": 512}", "not an NRBF stream"},
        {"another record type", std::string(schedules.begin(), schedules.end()),
         "the root is a List<ScheduleTask>, not a UserData"},
    };
    for (const auto& c : cases) {
        // Each case starts with an empty folder, as the file counts below are for one case alone.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::path file = dir_ / "UserDataPath";
        WriteText(file, c.bytes);
        // A new capture for each case keeps an earlier case's message from satisfying this one's
        // checks.
        engine::Log::Capture log;
        EXPECT_FALSE(DataPersistent::ReadDataExist<UserData>("UserDataPath", true).has_value()) << c.name;

        // The old bytes are kept, under a name that says so, and the log says why and where.
        std::vector<fs::path> files = FilesIn(dir_);
        ASSERT_EQ(files.size(), 1u) << c.name;
        std::string aside = files[0].string();
        // rfind from position 0 tests for a prefix; what follows the dash is left open.
        EXPECT_EQ(aside.rfind("UserDataPath.corrupt-", 0), 0u) << aside;
        EXPECT_EQ(ReadText(dir_ / files[0]), c.bytes) << c.name;
        EXPECT_TRUE(log.ContainsError(c.reason)) << c.name;
        EXPECT_TRUE(log.ContainsError("kept as " + (dir_ / files[0]).string())) << c.name;

        // The owner then starts a new record; both files stay.
        ASSERT_TRUE(DataPersistent::SaveData("UserDataPath", test::FreshProfile(), true));
        // Comparing the optional with a record fails for a missing value as well as for a
        // different one.
        EXPECT_EQ(DataPersistent::ReadDataExist<UserData>("UserDataPath", true), test::FreshProfile());
        EXPECT_EQ(FilesIn(dir_).size(), 2u) << c.name;
    }
}

TEST_F(DataPersistentTest, FileThatCannotBeOpenedIsLeftAsItIsAndNeverWritten) {
    fs::path file = dir_ / "UserDataPath";
    std::string saved;
    {
        auto bytes = EncodeRecord(test::SampleProfile());
        saved.assign(bytes.begin(), bytes.end());
    }
    // The player's progress may be in there: a session that cannot read it must not replace it.
    using ReadAs = std::function<bool(const std::function<void()>&)>;
    // Runs one way of making the file impossible to open. readAs must call the read it is given
    // and return true, or return false if it could not set the condition up; then nothing is
    // checked and false is passed on. Only EXPECT is used, because a fatal ASSERT needs a function
    // returning void.
    auto check = [&](const char* what, const ReadAs& readAs) {
        // Taken before the read, so that the later comparison shows a rename or a leftover file.
        std::vector<fs::path> before = FilesIn(dir_);
        engine::Log::Capture log;
        bool ran = readAs([&] { EXPECT_FALSE(DataPersistent::ReadDataExist<UserData>("UserDataPath", true)) << what; });
        if (!ran) return false;
        EXPECT_TRUE(log.ContainsError("Reading " + file.string() + " failed: it cannot be opened")) << what;
        EXPECT_TRUE(log.ContainsError("left as it is")) << what;

        // The owner goes on with a new record in memory; saving and deleting it are refused.
        EXPECT_FALSE(DataPersistent::SaveData("UserDataPath", test::FreshProfile(), true)) << what;
        // The saves run after readAs has returned, so the refusal has to outlast the failed read.
        // The second one is refused silently: two errors in all, one for the read and one for the
        // first save. They are counted before ClearData, whose own messages are not part of that
        // number.
        EXPECT_FALSE(DataPersistent::SaveData("UserDataPath", test::FreshProfile(), true)) << what;
        EXPECT_TRUE(log.ContainsError("Not saving " + file.string())) << what;
        EXPECT_EQ(log.errorCount(), 2u) << what;  // the read and one refusal, not one a save
        EXPECT_FALSE(DataPersistent::ClearData("UserDataPath", true)) << what;
        EXPECT_FALSE(log.Contains("success!")) << what;
        EXPECT_EQ(FilesIn(dir_), before) << what;  // nothing moved aside, no temporary file
        // Other records are saved as usual.
        EXPECT_TRUE(DataPersistent::SaveData("ShopManagerPath", test::SampleShop(), true)) << what;
        // Puts the folder back as it was before this way was tried.
        fs::remove(dir_ / "ShopManagerPath");
        return true;
    };

    // A folder under the record's name cannot be read as a file. The file inside it shows
    // afterwards that its content was not touched.
    fs::create_directories(file);
    WriteText(file / "inside", saved);
    // The folder itself is the obstacle, so the read needs no further preparation.
    check("a folder in its place", [](const std::function<void()>& read) {
        read();
        return true;
    });
    EXPECT_EQ(ReadText(file / "inside"), saved);
    // The name must be free before an ordinary file can be written there.
    fs::remove_all(file);

    WriteText(file, saved);
    bool denied = check("no permission", [&](const std::function<void()>& read) {
        return testutil::WithReadDenied(file, read);
    });
    EXPECT_EQ(ReadText(file), saved);
    // Skipping comes after the folder case and the byte comparison, so their failures still count;
    // only the steps below are left out.
    if (!denied) GTEST_SKIP() << "root cannot switch users here, so \"Permission denied\" was not tried";
    // Once it can be read again it is an ordinary record file.
    EXPECT_EQ(DataPersistent::ReadDataExist<UserData>("UserDataPath", true), test::SampleProfile());
    // The successful read just above lifts the refusal, and the same name takes a save again.
    EXPECT_TRUE(DataPersistent::SaveData("UserDataPath", test::FreshProfile(), true));
}

TEST_F(DataPersistentTest, NullRecordWritesNothing) {
    engine::Log::Capture log;
    // The type is spelled out because it cannot be deduced from nullptr. The save returns false
    // without a file and without a single log line.
    EXPECT_FALSE(DataPersistent::SaveData<UserData>("UserDataPath", nullptr, true));
    EXPECT_TRUE(FilesIn(dir_).empty());
    EXPECT_TRUE(log.lines().empty());
}

// The data folder also holds a good record with the same file name, to show that a failure
// elsewhere does not reach it.
TEST_F(DataPersistentTest, FailedWriteIsReportedAndKeepsTheOldFile) {
    ASSERT_TRUE(DataPersistent::SaveData("ShopManagerPath", test::SampleShop(), true));
    std::string before = ReadText(dir_ / "ShopManagerPath");
    // A directory where the file should be makes the final rename fail.
    fs::path blocked = dir_ / "blocked";
    // A file cannot be renamed over a directory, and the inner folder keeps this one from being
    // removed as an empty one.
    fs::create_directories(blocked / "ShopManagerPath" / "inner");
    engine::Log::Capture log;
    // With false the given path is used as it stands, so the write goes to the blocked folder.
    EXPECT_FALSE(DataPersistent::SaveData((blocked / "ShopManagerPath").string(), UserShopData{}, false));
    EXPECT_TRUE(log.ContainsError("Saving failed: " + (blocked / "ShopManagerPath").string()));
    EXPECT_FALSE(log.Contains("success!"));
    EXPECT_EQ(ReadText(dir_ / "ShopManagerPath"), before);
    EXPECT_EQ(FilesIn(blocked), std::vector<fs::path>{"ShopManagerPath"});  // no temporary file left
}

// Deleting a record that is not there counts as success, so a caller need not check for the file
// first. False is kept for a refused delete, as with a file that could not be opened.
TEST_F(DataPersistentTest, ClearDeletesAndIgnoresAMissingFile) {
    ASSERT_TRUE(DataPersistent::SaveData("CollectionManagerPath", test::SampleCollections(), true));
    EXPECT_TRUE(DataPersistent::ClearData("CollectionManagerPath", true));
    EXPECT_TRUE(FilesIn(dir_).empty());
    EXPECT_TRUE(DataPersistent::ClearData("CollectionManagerPath", true));
}

TEST_F(DataPersistentTest, OutsideTheDataFolderTheNameIsThePath) {
    // The path lies below the test's own folder, so TearDown removes it, but it is passed in full
    // and with false.
    fs::path elsewhere = dir_ / "sub" / "spin";
    fs::create_directories(elsewhere.parent_path());
    EXPECT_EQ(DataPersistent::FullPath(elsewhere.string(), false), elsewhere);
    EXPECT_EQ(DataPersistent::FullPath("UserDataPath", true), dir_ / "UserDataPath");
    // Save and read must agree on the flag, or they would look in different places for the same
    // name.
    ASSERT_TRUE(DataPersistent::SaveData(elsewhere.string(), test::SampleSpin(), false));
    EXPECT_EQ(DataPersistent::ReadDataExist<UserSpinTalent>(elsewhere.string(), false), test::SampleSpin());
}

}  // namespace
}  // namespace game
