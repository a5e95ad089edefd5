// The `gridlegion save dump` and `save check` commands.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Samples.h"
#include "app/App.h"
#include "profile/SaveTool.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Writes the bytes as they are, replacing any file already there. Binary mode prevents newline
// translation, and an empty vector leaves an empty file, which is a case of its own for the check.
// The stream closes on return, so the commands see the complete file.
void Put(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test an empty folder of its own and two streams in place of the console. The streams
// gather text over the whole test, so a second call needs a clear or a new stream before its
// output can be compared.
class SaveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time out of each other's
        // folders.
        dir_ = fs::temp_directory_path() / ("gl_savetool_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left under the same name; a missing folder is no
        // error here.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a command as from the command line, with the program name put in front. The pointers in
    // argv point into args, which is held by value and so outlives the call.
    int Main(std::vector<std::string> args) {
        std::vector<const char*> argv = {"gridlegion"};
        for (auto& a : args) argv.push_back(a.c_str());
        App app;
        return app.Main(static_cast<int>(argv.size()), argv.data());
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(SaveToolTest, CheckReportsEveryFile) {
    Put(dir_ / "UserDataPath", EncodeRecord(test::SampleProfile()));
    Put(dir_ / "TimeSchedulePath", {});
    // A well-formed record of the wrong type: it decodes, but must still be refused under the
    // shop's name.
    Put(dir_ / "ShopManagerPath", EncodeRecord(test::FreshProfile()));
    Put(dir_ / "CollectionManagerPath", EncodeRecord(test::SampleCollections()));
    Put(dir_ / "UserDataPath.corrupt-20260101T000000Z", {1, 2, 3});
    // A folder where a file is expected. The report must keep this apart from damage, as there are
    // no bad bytes to set aside.
    fs::create_directories(dir_ / "SpinTalentManagerPath");
    // One bad file is enough for exit code 1, yet the check goes on and reports the others too.
    EXPECT_EQ(SaveCheck(dir_, out_, err_), 1);
    // The sample profile reads, but holds values no game could have written: named, one a line.
    EXPECT_EQ(out_.str(),
              "UserDataPath: out of range (UserData): 5 values need a repair, which the game makes on load\n"
              "  items[-5]: -7 is outside 0..2147483647; now 0\n"
              "  items[PlayingLevel]: -2147483648 is outside 0..99999; now 0\n"
              "  usingHero: Slot_1 is no unit; now Danh_Gan_1\n"
              "  doiHinh: 2 units with an id that is no melee or ranged unit dropped (first: Mummy at (4, 0))\n"
              "  _usingSkill: Rock_Hurler is no skill card; now Skill_None\n"
              "TimeSchedulePath: unreadable: at byte 0: the stream is empty\n"
              "ShopManagerPath: unreadable: the root is a UserData, not a UserShopData\n"
              "CollectionManagerPath: readable (CollectionData)\n"
              "SpinTalentManagerPath: cannot be opened: it is a folder, not a file (not damaged: the game "
              "leaves it as it is and keeps this record in memory only)\n"
              "UserDataPath.corrupt-20260101T000000Z: kept aside from an earlier damaged file\n");
    EXPECT_EQ(err_.str(), "");

    // Out of range is not all fine; missing files are normal (the spin-talent file is never made
    // in play): all fine is 0.
    fs::remove(dir_ / "TimeSchedulePath");
    fs::remove(dir_ / "ShopManagerPath");
    // The folder made above is empty, so a plain remove is enough.
    fs::remove(dir_ / "SpinTalentManagerPath");
    EXPECT_EQ(Main({"save", "check", dir_.string()}), 1);
    // Replaces just the four fields behind the five repairs listed above. The two cells stay as
    // they were, so there must again be two unit ids.
    UserData inRange = test::SampleProfile();
    inRange.items = {{ItemID::Gold, 512}, {ItemID::PlayingLevel, 8}};
    inRange.usingHero = ItemID::Danh_Xa_2;
    inRange.doiHinh.quanIDs = {ItemID::Danh_Xa_2, ItemID::Danh_Gan_1};
    inRange._usingSkill = ItemID::ICE;
    Put(dir_ / "UserDataPath", EncodeRecord(inRange));
    // A new stream, since out_ still holds the earlier reports and the first line is compared
    // below.
    std::ostringstream out;
    // The set-aside copy is still in the folder and three records are missing; neither counts as a
    // problem.
    EXPECT_EQ(SaveCheck(dir_, out, err_), 0);
    EXPECT_EQ(out.str().substr(0, out.str().find('\n')), "UserDataPath: readable (UserData)");
    // Only the talent-spin file is missing in every folder: nothing in the game writes it yet.
    EXPECT_NE(out.str().find("TimeSchedulePath: missing (the game starts a new record)\n"), std::string::npos);
    EXPECT_NE(out.str().find("SpinTalentManagerPath: missing (normal: nothing in the game writes this file yet)\n"),
              std::string::npos);
    // A file in place of the folder is a mistake in the call, so it gives 2 and not the 1 of a bad
    // record.
    EXPECT_EQ(SaveCheck(dir_ / "UserDataPath", out_, err_), 2);
    EXPECT_NE(err_.str().find("is not a folder"), std::string::npos);
}

TEST_F(SaveToolTest, DumpPrintsTheRecordOrWhyNot) {
    fs::path file = dir_ / "TimeSchedulePath";
    Put(file, EncodeRecord(test::SampleSchedules()));
    ASSERT_EQ(SaveDump(file, out_, err_), 0) << err_.str();
    // Compared as parsed JSON, so layout does not matter but values do. The sample holds integers
    // up to INT64_MAX, which would lose digits if they were printed as floating point.
    EXPECT_EQ(nlohmann::ordered_json::parse(out_.str()), AnyRecordJson(test::SampleSchedules()));
    EXPECT_EQ(err_.str(), "");

    // Any name works: the record is found by its root class.
    fs::path copy = dir_ / "copy";
    Put(copy, EncodeRecord(test::SampleShop()));
    // Empties the stream; otherwise the first dump would stand in front of the second and the text
    // would not parse.
    out_.str("");
    ASSERT_EQ(SaveDump(copy, out_, err_), 0);
    EXPECT_EQ(nlohmann::ordered_json::parse(out_.str())["type"], "UserShopData");

    struct Case {
        fs::path path;
        int code;
        const char* message;
    };
    // Too short to be a record: the message must give the offset at which reading ran out.
    Put(dir_ / "damaged", {0, 1, 0, 0});
    std::vector<Case> cases = {
        {dir_ / "damaged", 1, "damaged: at byte 1: unexpected end of the stream"},
        {dir_ / "absent", 1, "absent: no such file"},
        {dir_, 2, "is a folder"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(SaveDump(c.path, out, err), c.code) << c.path;
        // A failed dump prints nothing to the output stream, so a caller who redirects it never
        // gets half a record.
        EXPECT_EQ(out.str(), "") << c.path;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // The same results through the command line: the code from SaveDump must come out as the exit
    // code.
    EXPECT_EQ(Main({"save", "dump", file.string()}), 0);
    EXPECT_EQ(Main({"save", "dump", (dir_ / "damaged").string()}), 1);
}

TEST_F(SaveToolTest, UsageErrorsExitTwo) {
    // Too few arguments, an unknown command and one argument too many. The first entry spells out
    // its type because the compiler cannot deduce one from bare braces.
    for (std::vector<std::string> args : {std::vector<std::string>{"save"},
                                          {"save", "dump"},
                                          {"save", "check"},
                                          {"save", "frobnicate", "x"},
                                          {"save", "dump", "a", "b"}}) {
        EXPECT_EQ(Main(args), 2) << args.size();
    }
}

}  // namespace
}  // namespace game
