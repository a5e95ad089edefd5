// The local ad network as a player meets it: loading with its latency, fill / no fill / failure to
// show, the full-screen ad with its countdown and close button tapped on the screen, rewarded
// videos closed early or watched to the end (reward before or after close), the banner, and the
// settings file with bad values.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "UIFixture.h"
#include "platform/ads/LocalAdNetwork.h"

namespace {

using namespace engine::ads;
using V = std::vector<std::string>;

// Every event, as one line each.
struct AdRecorder : AdListener {
    // Kept in order of arrival, since the tests compare whole sequences.
    V events;
    std::vector<AdImpression> impressions;
    void OnAdLoaded(AdFormat f, const std::string&) override { events.push_back(std::string("loaded ") + FormatName(f)); }
    void OnAdLoadFailed(AdFormat f, const std::string&, const std::string& e) override {
        events.push_back(std::string("load failed ") + FormatName(f) + ": " + e);
    }
    void OnAdOpened(AdFormat f, const std::string&) override { events.push_back(std::string("opened ") + FormatName(f)); }
    void OnAdClosed(AdFormat f, const std::string&) override { events.push_back(std::string("closed ") + FormatName(f)); }
    void OnAdShowFailed(AdFormat f, const std::string&) override {
        events.push_back(std::string("show failed ") + FormatName(f));
    }
    void OnAdRewarded(const std::string& placement) override { events.push_back("rewarded " + placement); }
    // Impressions are kept apart, so the expected event lists need no entry for them.
    void OnImpression(const AdImpression& i) override { impressions.push_back(i); }
};

class LocalAdNetworkTest : public uitest::UITest {
protected:
    // Replaces the network with a fresh one and runs it until the first load has been answered,
    // well or badly. Events are added to rec, so a test that calls this again resets rec first.
    void Start(AdFill fill, bool rewardAfterClose = false) {
        AdSettings s;
        s.fill = fill;
        s.loadSeconds = 0.5f;
        s.rewardedSeconds = 2;
        s.interstitialSeconds = 1;
        s.rewardAfterClose = rewardAfterClose;
        net = std::make_unique<LocalAdNetwork>(s);
        net->AddListener(&rec);
        net->Init("local-key", [this] { rec.events.push_back("init"); });
        Seconds(0.6f);  // started; the first rewarded video loads
        Seconds(0.6f);
    }
    void TearDown() override {
        // The network goes before the base fixture is torn down, while the things it was used with
        // still stand.
        net.reset();
        UITest::TearDown();
    }
    // Turns seconds into frames at 60 per second. The cast cuts off fractions, so one frame is
    // added to be sure the time has passed: 0.5 gives 31 frames, 1 gives 61.
    void Seconds(float s) { Frames(static_cast<int>(s * 60) + 1); }
    // Taps the close button where the screen shows it.
    void TapClose() {
        engine::Rect r = net->closeButtonRect();
        // A width of zero means that no button is shown. ASSERT returns from this helper only; the
        // calling test goes on.
        ASSERT_GT(r.w, 0) << "no close button on the screen";
        Tap({r.x + r.w / 2, r.y + r.h / 2});
        Frames(1);
    }

    // Declared before net, which holds its address as a listener: members are destroyed in reverse
    // order, so the recorder outlives the network.
    AdRecorder rec;
    std::unique_ptr<LocalAdNetwork> net;
};

TEST_F(LocalAdNetworkTest, InterstitialLoadsShowsCountsDownAndClosesByTap) {
    Start(AdFill::Fill);
    EXPECT_EQ(rec.events, (V{"init", "loaded rewarded"}));
    // Starting up loads a rewarded video only; an interstitial has to be asked for.
    net->Load(AdFormat::Interstitial);
    // Ten frames are about 0.17 seconds, short of the 0.5 that Start sets for loading.
    Frames(10);
    EXPECT_FALSE(net->IsReady(AdFormat::Interstitial));  // loading takes a moment
    Seconds(0.5f);
    ASSERT_TRUE(net->IsReady(AdFormat::Interstitial));

    // A tap where a button of the game would be lands on the ad, not under it.
    int under = 0;
    // The button covers the whole area tapped below, so a tap that passed through the ad would
    // raise the counter.
    MakeButton(&canvas->gameObject(), "game", {0, 0, 450, 975}, &under);
    net->Show(AdFormat::Interstitial, "spin_no_thank");
    Frames(2);
    EXPECT_TRUE(net->showing());
    EXPECT_FALSE(net->canClose());
    EXPECT_EQ(net->closeButtonRect().w, 0);  // no close button during the countdown
    Tap({225, 900});
    EXPECT_EQ(under, 0);
    // 61 frames outlast the one-second countdown, and only then is there a button to tap.
    Seconds(1);
    ASSERT_TRUE(net->canClose());
    TapClose();
    EXPECT_FALSE(net->showing());
    EXPECT_EQ(rec.events, (V{"init", "loaded rewarded", "loaded interstitial", "opened interstitial",
                             "closed interstitial"}));
    ASSERT_EQ(rec.impressions.size(), 1u);
    EXPECT_EQ(rec.impressions[0].placement, "spin_no_thank");
    EXPECT_EQ(rec.impressions[0].adNetwork, "local");
    // The -1 makes a missing revenue fail the comparison instead of throwing.
    EXPECT_DOUBLE_EQ(rec.impressions[0].revenue.value_or(-1), 0.012);
    EXPECT_FALSE(net->IsReady(AdFormat::Interstitial));  // used up: the game loads the next one
}

TEST_F(LocalAdNetworkTest, RewardedVideoPaysOnlyWhenWatchedToItsEnd) {
    struct Case {
        const char* name;
        bool rewardAfterClose;
        float watch;  // seconds before the close button is tapped
        V tail;       // the events after "opened rewarded"
    };
    // The videos last 2 seconds, so a watch of 1.0 (61 frames) ends early and one of 2.2 (133
    // frames) passes the end. The late-reward setting changes the order of the two events, not
    // whether a reward is due.
    const Case cases[] = {
        {"closed early", false, 1.0f, {"closed rewarded"}},
        {"reward, then close", false, 2.2f, {"rewarded BuyMeele", "closed rewarded"}},
        {"close, then reward", true, 2.2f, {"closed rewarded", "rewarded BuyMeele"}},
        {"closed early, network that rewards late", true, 1.0f, {"closed rewarded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place, so the address that the previous network still holds stays valid
        // until Start replaces it.
        rec = {};
        Start(AdFill::Fill, c.rewardAfterClose);
        ASSERT_TRUE(net->IsReady(AdFormat::Rewarded));
        // Drops "init" and "loaded rewarded", leaving only what Show and the close bring.
        rec.events.clear();
        net->Show(AdFormat::Rewarded, "BuyMeele");
        Frames(1);
        EXPECT_TRUE(net->canClose());  // a video may always be left
        Seconds(c.watch);
        TapClose();
        Frames(2);
        V want{"opened rewarded"};
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(rec.events, want);
        Seconds(0.6f);
        EXPECT_TRUE(net->IsReady(AdFormat::Rewarded));  // the next video loads by itself
    }
}

TEST_F(LocalAdNetworkTest, NoFillAndFailureToShowAnswerWithoutAnOverlay) {
    Start(AdFill::NoFill);
    // The load made at startup already fails here, so the Show below finds nothing ready.
    EXPECT_EQ(rec.events, (V{"init", "load failed rewarded: No Fill"}));
    net->Show(AdFormat::Rewarded, "Spin");
    Frames(2);
    EXPECT_FALSE(net->showing());
    EXPECT_EQ(rec.events.back(), "show failed rewarded");

    rec = {};
    Start(AdFill::Fail);
    // With Fail the load succeeds and only showing goes wrong, so no impression may be recorded.
    ASSERT_TRUE(net->IsReady(AdFormat::Rewarded));
    net->Show(AdFormat::Rewarded, "Spin");
    Frames(2);
    EXPECT_FALSE(net->showing());
    EXPECT_EQ(rec.events, (V{"init", "loaded rewarded", "show failed rewarded"}));
    EXPECT_TRUE(rec.impressions.empty());
}

TEST_F(LocalAdNetworkTest, CountdownStandsStillInTheBackground) {
    Start(AdFill::Fill);
    net->Show(AdFormat::Rewarded, "Spin");
    Frames(1);
    float left = net->secondsLeft();
    net->OnApplicationPause(true);
    // Three seconds are longer than the whole video, so a countdown that ran on while paused would
    // reach zero here.
    Seconds(3);
    EXPECT_FLOAT_EQ(net->secondsLeft(), left);
    net->OnApplicationPause(false);
    Seconds(2.1f);
    EXPECT_EQ(net->secondsLeft(), 0);
    // The reward comes when the countdown ends, with the ad still open, because Start left
    // rewardAfterClose off.
    EXPECT_EQ(rec.events.back(), "rewarded Spin");
}

TEST_F(LocalAdNetworkTest, BannerAppearsOnceLoadedAndGoesWhenHidden) {
    Start(AdFill::Fill);
    net->ShowBanner();  // asked before one is loaded
    EXPECT_FALSE(net->bannerShown());
    EXPECT_EQ(net->bannerHeight(), 0);
    // The earlier request is remembered: once the load ends the banner appears without a second
    // ShowBanner.
    net->Load(AdFormat::Banner);
    Seconds(0.6f);
    EXPECT_TRUE(net->bannerShown());
    EXPECT_EQ(net->bannerHeight(), LocalAdNetwork::kBannerHeight);
    net->HideBanner();
    EXPECT_FALSE(net->bannerShown());
}

class AdSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        log = std::make_unique<engine::Log::Capture>();
        // The process id keeps test runs at the same time from writing each other's file.
        path = std::filesystem::temp_directory_path() / ("gl_ads_" + std::to_string(getpid()) + ".json");
    }
    void TearDown() override {
        std::filesystem::remove(path);
        log.reset();
        engine::Log::SetStderr(true);
    }
    std::filesystem::path path;
    std::unique_ptr<engine::Log::Capture> log;
};

TEST_F(AdSettingsFile, BadFilesKeepNoFillWithOneLineAndNumbersAreHeld) {
    // An empty result means there is no file; a file that exists but is bad still gives settings,
    // as the cases below show.
    EXPECT_FALSE(AdSettings::ReadFile(path).has_value());  // no file: the caller's default

    struct Case {
        const char* text;
        AdFill fill;
        int errors;
    };
    // A number out of range is held to its limit and the rest of the file still counts, while a
    // wrong type, an unknown value or broken JSON drops the whole file to NoFill. Either way one
    // error is logged.
    const Case cases[] = {
        {R"({"fill": "fill"})", AdFill::Fill, 0},
        {R"({"fill": "fail", "rewardAfterClose": true})", AdFill::Fail, 0},
        {R"({"fill": "fill", "loadSeconds": 1e9})", AdFill::Fill, 1},  // held to 10
        {R"({"fill": "always"})", AdFill::NoFill, 1},
        {R"({"fill": "fill", "revenue": "lots"})", AdFill::NoFill, 1},
        {R"({"fill": "fill", "country": "../etc"})", AdFill::NoFill, 1},
        {R"([1, 2])", AdFill::NoFill, 1},
        {"{\"fill\": \"fill\"", AdFill::NoFill, 1},
        {"", AdFill::NoFill, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream empties the old file and closes at the end of this statement, so
        // ReadFile sees the full text.
        std::ofstream(path) << c.text;
        // The capture lasts for all the cases, so each one counts only the errors added since this
        // point.
        size_t before = log->errorCount();
        std::optional<AdSettings> s = AdSettings::ReadFile(path);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->fill, c.fill);
        EXPECT_EQ(log->errorCount() - before, static_cast<size_t>(c.errors));
        EXPECT_LE(s->loadSeconds, 10);
    }
}

}  // namespace
