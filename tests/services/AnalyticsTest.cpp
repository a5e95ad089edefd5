// Analytics as a player produces it: the manager over the JSON-lines file, the events of a
// played level, the profile's gold and level properties, and the file's own rules (dropped before
// the service is ready, rotation, lines that stay JSON whatever the texts hold).

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "../game/GameSceneHarness.h"
#include "game/GameScene.h"
#include "platform/Time.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Button.h"
#include "services/FirebaseManager.h"

namespace {

namespace fs = std::filesystem;
using namespace game;
using nlohmann::json;

// The game tests drive the manager or the profile and then read back what reached the analytics
// file, where every line must parse as JSON on its own. The AnalyticsGame fixture opens the scene,
// then installs the manager; a test calls Ready before it expects events in the file, because
// initialisation finishes only as the engine runs on. Lines flushes the service and parses the
// file, and Named narrows the result to one kind and name. The AnalyticsFile tests need no game:
// they build the writer directly on a file in a temporary folder.
std::vector<json> ReadLines(const fs::path& file) {
    std::vector<json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        json j = json::parse(line, nullptr, false);
        EXPECT_FALSE(j.is_discarded()) << line;
        out.push_back(j);
    }
    return out;
}

// A record without a name compares as empty text and is passed over instead of throwing. Matches
// keep their file order, so an index into the result is also an order in time.
std::vector<json> Named(const std::vector<json>& lines, const std::string& kind, const std::string& name) {
    std::vector<json> out;
    for (const json& j : lines)
        if (j.value("kind", "") == kind && j.value("name", "") == name) out.push_back(j);
    return out;
}

class AnalyticsGame : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        OpenGameScene(true, 5000);
        FirebaseManager::Install();
    }
    // The manager goes first, while the scene it was installed into is still open.
    void TearDown() override {
        FirebaseManager::Uninstall();
        CloseGameScene();
    }
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns a reference.
    FirebaseManager& Ready() {
        FirebaseManager* fm = FirebaseManager::main();
        EXPECT_TRUE(fm);
        EXPECT_TRUE(engine_->RunUntil([&] { return fm->firebaseInitialized; }, 30));
        return *fm;
    }
    // The flush comes first so that records the writer still holds are in the file when it is
    // read. With no manager installed the file is read as it stands.
    std::vector<json> Lines() {
        if (FirebaseManager* fm = FirebaseManager::main()) fm->service()->Flush();
        return ReadLines(FirebaseManager::AnalyticsPath());
    }
    void Tap(const engine::Ref<engine::ui::Button>& button) {
        auto* rt = button->gameObject().GetComponent<engine::ui::RectTransform>();
        std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*rt);
        ASSERT_TRUE(r);
        // The tap lands on the middle of the button: a rectangle at 100, 200 of size 80 by 40 is
        // tapped at 140, 220. The frames after it give the game time to handle the input.
        engine::Input::InjectTap({r->x + r->w / 2, r->y + r->h / 2});
        engine_->RunFrames(4);
    }
};

TEST_F(AnalyticsGame, EventsBeforeTheServiceIsReadyAreDroppedNotKept) {
    FirebaseManager* fm = FirebaseManager::main();
    ASSERT_TRUE(fm);
    ASSERT_FALSE(fm->firebaseInitialized);
    fm->level_start(41);
    // On a ready service this change would write level_reach, so the empty result below shows that
    // user properties are dropped as well as events.
    User::Instance().SetItem(ItemID::PlayingLevel, 41);
    fm->Interstitial_show("PopupCard");  // attribution goes out regardless
    Ready();
    fm->level_start(42);
    std::vector<json> lines = Lines();
    std::vector<json> starts = Named(lines, "event", "level_start");
    // Exactly one start, level 42, shows that level 41 was lost for good and not queued until the
    // service came up.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["params"]["level"], 42);
    EXPECT_TRUE(Named(lines, "user_property", "level_reach").empty());
    EXPECT_TRUE(Named(lines, "event", "Interstitial_show").empty());
    EXPECT_EQ(Named(lines, "attribution", "Interstitial_show").size(), 1u);
    // The start-up order: collection on, sign-up method, user id, session timeout, login.
    std::erase_if(lines, [](const json& j) { return j["kind"] == "attribution"; });
    // The attribution record was sent before initialisation and would shift the indexes; with it
    // gone, the start-up records begin at 0. The assertion guards the accesses up to index 4.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0]["kind"], "collection");
    EXPECT_EQ(lines[1]["name"], "sign_up_method");
    EXPECT_EQ(lines[1]["value"], "Google");
    EXPECT_EQ(lines[2]["kind"], "user_id");
    EXPECT_EQ(lines[2]["value"].get<std::string>().size(), 32u);
    EXPECT_EQ(lines[3]["seconds"], 1800);
    EXPECT_EQ(lines[4]["name"], "login");
    // Records from the user_id line onwards carry the id. The first two are left out because they
    // are written before it is set.
    for (size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i]["user_id"], lines[2]["value"]);
    // The remote fetch starts with the initialisation and ends without a file.
    EXPECT_TRUE(engine_->RunUntil([] { return FirebaseManager::remote().FetchDone.load(); }, 300));
    // FetchDone only says that the attempt is over; IsInit stays false because no values were
    // loaded.
    EXPECT_FALSE(FirebaseManager::remote().IsInit);
}

TEST_F(AnalyticsGame, APlayedLevelReportsItsStartAndResultWithWholeSeconds) {
    Ready();
    GameManager* gm = GameManager::Instance();
    int32_t level = User::Instance().Item(ItemID::PlayingLevel);
    // Taken before the tap, so the measured span covers the whole battle and can serve as the
    // upper bound for the reported time.
    double before = engine::Time::unscaledTimeAsDouble();
    Tap(GameScene::main()->btnPlay);
    ASSERT_EQ(gm->state(), GameState::Playing);
    ASSERT_TRUE(engine_->RunUntil([&] { return gm->state() == GameState::Win || gm->state() == GameState::Lose; },
                                  60 * 120));
    double battle = engine::Time::unscaledTimeAsDouble() - before;
    std::vector<json> lines = Lines();
    std::vector<json> starts = Named(lines, "event", "level_start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["params"]["level"], level);
    // The battle plays itself out and may end either way, so the expected event name follows the
    // final state.
    std::string result = gm->state() == GameState::Win ? "level_win" : "level_lose";
    std::vector<json> ends = Named(lines, "event", result);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]["params"]["level"], level);
    int64_t time = ends[0]["params"]["time"];
    EXPECT_GE(time, 1);
    EXPECT_LE(time, static_cast<int64_t>(battle));
    EXPECT_EQ(ends[0]["params"].size(), 2u);
}

TEST_F(AnalyticsGame, TimeIsCountedInWholeSecondsRoundedDown) {
    Ready();
    GameManager* gm = GameManager::Instance();
    // The two results log different event names, so each pass finds one record although both go to
    // the same file.
    for (auto [result, name] : {std::pair{GameState::Lose, "level_lose"}, std::pair{GameState::Win, "level_win"}}) {
        gm->SetState(GameState::Playing);
        // Moves the clock by hand instead of running frames. A start at 10.0 would end at 105.8,
        // and the 95.8 between them must be reported as 95; rounding to nearest would give 96.
        engine::Time::s().unscaledTime += 95.8;
        gm->SetState(result);
        std::vector<json> ends = Named(Lines(), "event", name);
        ASSERT_EQ(ends.size(), 1u) << name;
        EXPECT_EQ(ends[0]["params"]["time"], 95) << name;
    }
}

TEST_F(AnalyticsGame, TheProfileReportsPlacedGoldAndItsCountersAsText) {
    Ready();
    User& user = User::Instance();
    // The amounts below are relative to the gold already held, so the test does not depend on the
    // profile's starting value.
    int32_t gold = user.Item(ItemID::Gold);
    user.SetItem(ItemID::PlayingLevel, 7);
    user.SetItem(ItemID::Gold, gold + 10);                      // no placement: nothing
    user.SetItem(ItemID::Gold, gold + 110, AdLocation::Spin);  // +100
    user.SetItem(ItemID::Gold, gold + 80, AdLocation::BuyMeele);  // -30
    std::vector<json> lines = Lines();
    std::vector<json> reach = Named(lines, "user_property", "level_reach");
    ASSERT_EQ(reach.size(), 1u);
    EXPECT_EQ(reach[0]["value"], "7");
    std::vector<json> earn = Named(lines, "event", "earn_virtual_currency");
    ASSERT_EQ(earn.size(), 1u);
    // Comparing the whole object also fails on an extra or missing parameter.
    EXPECT_EQ(earn[0]["params"], json::parse(R"({"item_id":"Gold","value":100,"placement":"Spin"})"));
    std::vector<json> spent = Named(lines, "event", "spend_virtual_currency");
    ASSERT_EQ(spent.size(), 1u);
    // Spending is reported as a positive amount: from gold + 110 down to gold + 80 gives 30, not
    // -30.
    EXPECT_EQ(spent[0]["params"], json::parse(R"({"item_id":"Gold","value":30,"placement":"BuyMeele"})"));
    // The total is 100 and not 110, because the first 10 came without a placement and is not
    // counted.
    EXPECT_EQ(Named(lines, "user_property", "total_earn").at(0)["value"], "100");
    EXPECT_EQ(Named(lines, "user_property", "total_spent").at(0)["value"], "30");
}

TEST_F(AnalyticsGame, TheLowerLayersHooksReachTheManager) {
    Ready();
    User::Instance().SetItem(ItemID::PlayingLevel, 3);
    // The text holds a quote, which must be escaped, and the byte 0xff, which is not valid UTF-8.
    // Only the first three characters are compared below, so the test does not fix what becomes of
    // the bad byte.
    services::LogEvent("custom", {{"n", int64_t{5}}, {"x", 0.5}, {"t", std::string("a\"b\xff")}});
    services::TutorialBegin();
    services::TutorialComplete();
    FirebaseManager::main()->rewarded_video_show(AdLocation::ShopGold);
    FirebaseManager::main()->iapPurchased(ItemID::RemoveAds);
    FirebaseManager::main()->winrate(4, true, 2);
    std::vector<json> lines = Lines();
    std::vector<json> custom = Named(lines, "event", "custom");
    ASSERT_EQ(custom.size(), 1u);
    EXPECT_EQ(custom[0]["params"]["n"], 5);
    EXPECT_EQ(custom[0]["params"]["x"], 0.5);
    EXPECT_EQ(custom[0]["params"]["t"].get<std::string>().substr(0, 3), "a\"b");
    EXPECT_EQ(Named(lines, "event", "tutorial_begin").size(), 1u);
    EXPECT_EQ(Named(lines, "event", "tutorial_complete").size(), 1u);
    EXPECT_EQ(Named(lines, "event", "rewarded_video_show").at(0)["params"],
              json::parse(R"({"level":3,"placement":"ShopGold"})"));
    // This call goes out twice, as an analytics event and as an attribution record.
    EXPECT_EQ(Named(lines, "attribution", "rewarded_video_show").size(), 1u);
    EXPECT_EQ(Named(lines, "event", "iapPurchased").at(0)["params"],
              json::parse(R"({"item_id":"RemoveAds","level":3})"));
    // Unlike the other events, winrate sends its level and count as text, and the bool arrives as
    // the word win.
    EXPECT_EQ(Named(lines, "event", "winrate").at(0)["params"],
              json::parse(R"({"level":"4","status":"win","firstWinCount":"2"})"));
}

TEST_F(AnalyticsGame, AFileThatCannotBeWrittenLeavesTheRunUninitialised) {
    // A folder where the file should be: the dependency check fails.
    FirebaseManager::Uninstall();
    // Runs a frame between the removal and the new install, before the file's path is taken over
    // by a folder.
    engine_->RunFrames(1);
    fs::remove(FirebaseManager::AnalyticsPath());
    fs::create_directories(FirebaseManager::AnalyticsPath());
    // The capture has to begin before Install, or errors logged during the start-up would be
    // missed.
    engine::Log::Capture log;
    FirebaseManager::Install();
    FirebaseManager* fm = FirebaseManager::main();
    ASSERT_TRUE(fm);
    engine_->RunFrames(30);
    EXPECT_FALSE(fm->firebaseInitialized);
    EXPECT_TRUE(log.ContainsError("Could not resolve all Firebase dependencies: UnavailableOther"));
    EXPECT_TRUE(log.ContainsError("cannot be opened"));
    EXPECT_FALSE(FirebaseManager::remote().FetchDone);  // the fetch never started
    // With no service behind it the call only has to return; the game's settings must still answer
    // with their defaults.
    fm->level_start(1);
    EXPECT_TRUE(GameScene::GetRemoteSettings().ShowSkill);
}

// ---- the file ----

class AnalyticsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("gl-analytics-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(AnalyticsFile, RotatesPastItsLimitWithoutSplittingOrLosingLines) {
    fs::path file = dir_ / "analytics.jsonl";
    constexpr std::uintmax_t kLimit = 8 * 1024;
    int sent = 0;
    {
        // The inner scope destroys the writer before the file is examined. The 240 records sent
        // are more than one file of 8192 bytes takes, which forces the rotation.
        engine::analytics::JsonLinesAnalytics a(file, kLimit);
        // Batches of 20, each one flushed: the rotation happens between batches.
        for (int batch = 0; batch < 12; ++batch) {
            for (int i = 0; i < 20; ++i) a.LogEvent("e", {{"n", int64_t{sent++}}});
            a.Flush();
        }
    }
    fs::path old = engine::analytics::JsonLinesAnalytics::RotatedPath(file);
    EXPECT_EQ(old.filename(), "analytics.1.jsonl");
    ASSERT_TRUE(fs::exists(old));
    EXPECT_LE(fs::file_size(file), kLimit);
    EXPECT_LE(fs::file_size(old), kLimit);
    std::vector<json> newer = ReadLines(file), older = ReadLines(old);
    ASSERT_FALSE(newer.empty());
    ASSERT_FALSE(older.empty());
    // The two files hold the last events, in order, with nothing missing between them.
    int64_t next = older.front()["params"]["n"];
    for (const auto* part : {&older, &newer})
        for (const json& j : *part) EXPECT_EQ(j["params"]["n"], next++);
    // Reaching the number sent shows that the newest records survived too, not just an unbroken
    // run in the middle.
    EXPECT_EQ(next, sent);
}

TEST_F(AnalyticsFile, AQuietGapLongerThanTheTimeoutStartsANewSession) {
    fs::path file = dir_ / "analytics.jsonl";
    {
        engine::analytics::JsonLinesAnalytics a(file);
        a.SetSessionTimeoutDuration(std::chrono::milliseconds(50));
        a.LogEvent("first");
        a.LogEvent("second");
        // The pause of 120 ms is well past the 50 ms timeout, while the first two events follow
        // each other at once and share a session.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        a.LogEvent("third");
    }
    std::vector<json> lines = ReadLines(file);
    // Three events make four lines because setting the timeout writes a record of its own at index
    // 0.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1]["session"], lines[2]["session"]);
    EXPECT_GT(lines[3]["session"].get<int64_t>(), lines[2]["session"].get<int64_t>());
}

}  // namespace
