// The remote-configuration reader over the operator's file: what a fetch makes of good, missing
// and bad files, and what each getter answers before and after.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "game/GameScene.h"
#include "platform/Log.h"
#include "platform/remote/LocalRemoteConfig.h"
#include "profile/User.h"
#include "services/FirebaseManager.h"
#include "services/FirebaseRemote.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

// Each case puts a configuration file in a temporary folder, or leaves it out, and builds a
// FirebaseRemote over that path. It then starts the fetch and checks the getters. Two flags carry
// the outcome: FetchDone is set once the attempt is over, and IsInit only when the file's values
// were taken. A missing or rejected file therefore ends with FetchDone set, IsInit clear and the
// defaults in force. The last case reads the same switches through FirebaseManager and the game
// screen.
class RemoteFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gl-remote-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        file_ = dir_ / "remote_config.json";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Write(const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the text is complete on disk
        // before a reader opens it. Binary mode keeps the byte counts exact for the size cases.
        std::ofstream(file_, std::ios::binary) << text;
    }
    std::unique_ptr<FirebaseRemote> Reader() {
        return std::make_unique<FirebaseRemote>(std::make_unique<engine::remote::LocalRemoteConfig>(file_));
    }
    // Fetches and waits for the worker, as the main thread's per-frame poll would.
    static void FetchAndWait(FirebaseRemote& r) {
        r.FetchDataAsync();
        // Waits at most 500 times 10 ms, about five seconds, so a worker that never finishes fails
        // the test instead of hanging it.
        for (int i = 0; i < 500 && !r.FetchDone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(r.FetchDone);
    }
    static void ExpectDefaults(const FirebaseRemote& r) {
        EXPECT_EQ(r.GetInterFromLevel(), 2);
        EXPECT_EQ(r.GetTimeShowInter(), 10.0f);
        EXPECT_EQ(r.WaitAOA(), 6);
        EXPECT_EQ(r.GetVersion(), "0");
        EXPECT_EQ(r.GetVersionDescription(), "Fix Bug");
        EXPECT_FALSE(r.GetForceUpdate());
        EXPECT_EQ(r.GetAppID(), ValueRemote::APPID_ANDROID);
        EXPECT_TRUE(r.GetShowSkill());
        EXPECT_TRUE(r.GetShowBonusLevel());
        EXPECT_FALSE(r.GetCheckInternet());
        EXPECT_EQ(r.GetIntValue(KeyRemote::ShowAOALevel, -1), -1);
    }

    fs::path dir_, file_;
};

TEST_F(RemoteFile, NoFileFinishesTheFetchWithTheDefaults) {
    auto r = Reader();
    FetchAndWait(*r);
    EXPECT_FALSE(r->IsInit);
    ExpectDefaults(*r);
}

TEST_F(RemoteFile, AFileIsNotReadBeforeTheFetch) {
    Write(R"({"time_show_inter": 45})");
    // Built after the file exists, so the defaults seen next show that construction alone loads
    // nothing.
    auto r = Reader();
    EXPECT_FALSE(r->FetchDone);
    ExpectDefaults(*r);
    FetchAndWait(*r);
    EXPECT_TRUE(r->IsInit);
    EXPECT_EQ(r->GetTimeShowInter(), 45.0f);
}

TEST_F(RemoteFile, FetchedValuesReplaceTheirDefaultsOnly) {
    Write(R"({"time_show_inter": 45, "show_skill": false, "check_internet": true, "android_version": "1.4",
              "wait_aoa": 0, "some_other_key": [1, 2]})");
    auto r = Reader();
    engine::Log::Capture log;
    FetchAndWait(*r);
    ASSERT_TRUE(r->IsInit);
    EXPECT_EQ(r->GetTimeShowInter(), 45.0f);
    EXPECT_FALSE(r->GetShowSkill());
    EXPECT_TRUE(r->GetCheckInternet());
    EXPECT_EQ(r->GetVersion(), "1.4");
    // A zero in the file is a real value and must not be taken for a missing key, whose answer
    // would be 6.
    EXPECT_EQ(r->WaitAOA(), 0);
    // Keys the file leaves out answer with their registered default.
    EXPECT_EQ(r->GetInterFromLevel(), 2);
    EXPECT_TRUE(r->GetShowBonusLevel());
    // An unknown key is mentioned in the log, but it is no error and does not reject the file,
    // even with an array as its value.
    EXPECT_TRUE(log.Contains("some_other_key"));
    EXPECT_EQ(log.errorCount(), 0u);
    // A key with no default, or read as another kind, falls back to the caller's default.
    EXPECT_EQ(r->GetIntValue("no_such_key", 7), 7);
    // The file holds a bool here, so reading it as an integer gives the caller's 7, not 0.
    EXPECT_EQ(r->GetIntValue(KeyRemote::ShowSkill, 7), 7);
    EXPECT_EQ(r->GetBooleanValue(KeyRemote::TimeShowInter, true), true);
    // The one conversion allowed here: a whole number may be read as a float.
    EXPECT_EQ(r->GetFloatValue(KeyRemote::TimeShowInter, 1.0f), 45.0f);
}

TEST_F(RemoteFile, IntegersAreCutToTheirLow32Bits) {
    struct Case {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"2147483647", 2147483647},
        {"2147483648", -2147483647 - 1},
        {"4294967298", 2},
        {"-4294967295", 1},
        {"9223372036854775807", -1},
    };
    // 4294967298 is 2^32 + 2 and leaves 2; -4294967295 is -2^32 + 1 and leaves 1. The largest
    // 64-bit value has all its low 32 bits set, which reads as -1, and 2147483648 sets only the
    // sign bit, giving the smallest int32_t.
    for (const Case& c : cases) {
        Write(std::string(R"({"level_show_inter": )") + c.value + "}");
        auto r = Reader();
        FetchAndWait(*r);
        ASSERT_TRUE(r->IsInit) << c.value;
        EXPECT_EQ(r->GetInterFromLevel(), c.expected) << c.value;
    }
}

TEST_F(RemoteFile, ABadFileKeepsEveryDefaultWithOneErrorLine) {
    // Forty brackets that are never closed: the depth limit has to be reported before the broken
    // JSON is.
    std::string deep(40, '[');
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"{", "is not JSON"},
        {"", "is not JSON"},
        {"[1, 2]", "should be one JSON object"},
        {R"({"time_show_inter": 45, "show_skill": "no"})", "\"show_skill\" should be true or false"},
        {R"({"time_show_inter": 4.5})", "\"time_show_inter\" should be a whole number"},
        {R"({"level_show_inter": 18446744073709551615})", "beyond 64 bits"},
        {R"({"android_version": ")" + std::string(2000, 'x') + "\"}", "a text of 2000 bytes"},
        {R"({"x": )" + deep + "}", "nested more than"},
        {R"({"time_show_inter": 45, "pad": ")" + std::string(70 * 1024, ' ') + "\"}", "more than 65536 bytes"},
    };
    for (const Case& c : cases) {
        Write(c.text);
        auto r = Reader();
        // A new capture for each case, so the count of one error belongs to that file alone.
        engine::Log::Capture log;
        FetchAndWait(*r);
        EXPECT_FALSE(r->IsInit) << c.reason;
        // Rejection covers the whole file: the case with a valid time_show_inter of 45 beside a
        // bad show_skill must still answer 10.
        ExpectDefaults(*r);
        EXPECT_EQ(log.errorCount(), 1u) << c.reason;
        EXPECT_TRUE(log.ContainsError(c.reason)) << c.reason;
        EXPECT_TRUE(log.ContainsError(file_.string())) << c.reason;
    }
}

TEST_F(RemoteFile, AppOpenAdsFollowTheHeldLevel) {
    Write(R"({"show_aoa_level": 3})");
    User& user = User::Instance();
    int32_t before = user.Item(ItemID::PlayingLevel);
    auto r = Reader();
    // Writes the item directly instead of through SetItem. Level 2 is below the fetched limit of 3
    // and level 3 meets it, so the limit itself counts as reached.
    user.userData.items[ItemID::PlayingLevel] = 2;
    EXPECT_TRUE(r->isShowAOA());  // the default -1: always
    FetchAndWait(*r);
    EXPECT_FALSE(r->isShowAOA());
    user.userData.items[ItemID::PlayingLevel] = 3;
    EXPECT_TRUE(r->isShowAOA());
    // The profile is a single shared instance, so the old level is put back for the tests that
    // follow.
    user.userData.items[ItemID::PlayingLevel] = before;
}

TEST_F(RemoteFile, TheGameScreenReadsItsSwitchesThroughTheReader) {
    Write(R"({"show_skill": false, "check_internet": true, "show_bonus_level": false})");
    FirebaseManager::Options options;
    options.remoteConfigFile = file_;
    FirebaseManager::Install(options);
    EXPECT_TRUE(GameScene::GetRemoteSettings().ShowSkill);  // not fetched yet
    // No engine runs frames in this test, so the fetch is started by hand on the manager's own
    // reader.
    FetchAndWait(FirebaseManager::remote());
    GameScene::RemoteSettings s = GameScene::GetRemoteSettings();
    EXPECT_FALSE(s.ShowSkill);
    EXPECT_TRUE(s.CheckInternet);
    EXPECT_FALSE(s.ShowBonusLevel);
    FirebaseManager::Uninstall();
    // Once the manager is gone the screen answers with its defaults again, not with the last
    // fetched values.
    EXPECT_TRUE(GameScene::GetRemoteSettings().ShowSkill);
}

}  // namespace
