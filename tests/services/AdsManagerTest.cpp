// The ads manager over the local ad network on the real game screen: rewarded videos in every
// outcome (ready, no fill, failure to show, reward before or after the close, closed early), the
// interstitial rule (level, cooldown, never in a battle or a drag, never after a purchase), the
// game given back after every ad, scene changes, the background, impressions, app-open ads and
// their unit fallback, and a bought "no ads" kept over a restart.

#include <gtest/gtest.h>

#include <optional>

#include "game/GameManager.h"
#include "game/GameSceneHarness.h"
#include "platform/AppEvents.h"
#include "platform/Time.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/input/Input.h"
#include "profile/BuyManager.h"
#include "profile/Services.h"
#include "services/AdsManager.h"
#include "services/AppFocusManager.h"
#include "services/AppOpenAdManager.h"

namespace adstest {
namespace {

using namespace game;
using engine::ads::AdFill;
using engine::ads::AdFormat;
using engine::ads::LocalAdNetwork;
using V = std::vector<std::string>;

class AdsTest : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        OpenGameScene(/*withInput=*/true, 1000);
        User::Instance().SetItem(ItemID::Music, 1);
        User::Instance().SetItem(ItemID::Sound, 1);
        User::Instance().SetItem(ItemID::PlayingLevel, 5);
        services::LogEvent = [this](const std::string& name, const services::EventParams& params) {
            events.push_back({name, params});
        };
    }
    void TearDown() override {
        AdsManager::Uninstall();
        net.reset();
        services::LogEvent = nullptr;
        AdsManager::remote = nullptr;
        engine::Time::SetTimeScale(1);
        CloseGameScene();
    }
    // Starts the ads over a local network that answers as `fill` says.
    void Start(AdFill fill, bool rewardAfterClose = false) {
        engine::ads::AdSettings s;
        s.fill = fill;
        s.loadSeconds = 0.2f;
        s.rewardedSeconds = 1;
        s.interstitialSeconds = 0.5f;
        s.appOpenSeconds = 0.5f;
        s.rewardAfterClose = rewardAfterClose;
        AdsManager::Uninstall();
        net = std::make_unique<LocalAdNetwork>(s);
        ads = &AdsManager::Install(*net);
        ads->Init();
        Seconds(0.6f);
        if (net->showing()) CloseWhenAllowed();  // the start-up app-open ad
    }
    void Seconds(float s) { engine_->RunFrames(static_cast<int>(s * 60) + 1); }
    void Frames(int n) { engine_->RunFrames(n); }
    // Waits for the close button and taps it on the screen.
    void CloseWhenAllowed() {
        ASSERT_TRUE(engine_->RunUntil([&] { return net->canClose() && net->closeButtonRect().w > 0; }, 600));
        engine::Rect r = net->closeButtonRect();
        engine::Input::InjectTap({r.x + r.w / 2, r.y + r.h / 2});
        Frames(2);
    }
    // The game runs again, as before the ad.
    void ExpectGameBack() {
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_TRUE(User::Instance().EnableMusic());
        EXPECT_TRUE(User::Instance().EnableSound());
        EXPECT_FALSE(ads->isPause);
    }

    struct Logged {
        std::string name;
        services::EventParams params;
    };
    std::vector<Logged> events;
    std::unique_ptr<LocalAdNetwork> net;
    AdsManager* ads = nullptr;
};

TEST_F(AdsTest, RewardedVideoRunsExactlyOneActionAndGivesTheGameBack) {
    struct Case {
        const char* name;
        AdFill fill;
        bool rewardAfterClose;
        float watch;  // seconds watched before the close is tapped; < 0: nothing shows
        const char* outcome;
    };
    const Case cases[] = {
        {"watched to the end", AdFill::Fill, false, 1.2f, "success"},
        {"reward after the close", AdFill::Fill, true, 1.2f, "success"},
        {"closed early", AdFill::Fill, false, 0.3f, "fail"},
        {"no fill", AdFill::NoFill, false, -1, "fail"},
        {"failure to show", AdFill::Fail, false, -1, "fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.fill, c.rewardAfterClose);
        V outcomes;
        services::ShowVideoReward(
            AdLocation::BuyMeele, [&] { outcomes.push_back("success"); }, [&] { outcomes.push_back("fail"); });
        Frames(2);
        if (c.watch >= 0) {
            ASSERT_TRUE(net->showing());
            EXPECT_EQ(engine::Time::timeScale(), 0);  // the game waits under the ad
            EXPECT_FALSE(User::Instance().EnableMusic());
            Seconds(c.watch);
            engine::Rect r = net->closeButtonRect();
            engine::Input::InjectTap({r.x + r.w / 2, r.y + r.h / 2});
            engine_->RunUntil([&] { return !net->showing(); }, 5);
            Frames(2);  // the tap's frame, then the close's notice
            ExpectGameBack();
        }
        Seconds(1);  // a late reward has had its chance
        EXPECT_EQ(outcomes, V{c.outcome});
        ExpectGameBack();
    }
}

TEST_F(AdsTest, InterstitialFollowsLevelCooldownAndNeverInterruptsPlay) {
    Start(AdFill::Fill);
    Seconds(0.5f);  // the interstitial has loaded
    ads->interCooldown = 10;
    int fails = 0;
    auto fail = [&] { ++fails; };

    User::Instance().SetItem(ItemID::PlayingLevel, ads->interFromLevel - 1);
    EXPECT_FALSE(services::TryToShowInterstitial("spin_no_thank", {}, fail));
    EXPECT_EQ(fails, 1);
    User::Instance().SetItem(ItemID::PlayingLevel, 5);

    // A video closed moments ago: the cooldown holds the interstitial back.
    services::ShowVideoReward(AdLocation::Spin, [] {}, [] {});
    Frames(2);
    Seconds(1.1f);
    CloseWhenAllowed();
    Seconds(5);
    EXPECT_FALSE(services::TryToShowInterstitial("spin_no_thank", {}, fail));
    EXPECT_EQ(fails, 2);
    Seconds(5.5f);

    // During a battle or while a unit is dragged: none.
    GameManager* gm = GameManager::Instance();
    gm->SetState(GameState::Playing);
    EXPECT_FALSE(services::TryToShowInterstitial("spin_no_thank", {}, fail));
    gm->SetState(GameState::Prepare);
    gm->dragging = true;  // a finger holds a unit
    EXPECT_FALSE(services::TryToShowInterstitial("spin_no_thank", {}, fail));
    gm->dragging = false;
    EXPECT_EQ(fails, 4);

    // Otherwise it shows, pauses the game, and gives it back when closed.
    int closed = 0;
    ASSERT_TRUE(services::TryToShowInterstitial("spin_no_thank", [&] { ++closed; }, fail));
    Frames(2);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    CloseWhenAllowed();
    EXPECT_EQ(closed, 1);
    ExpectGameBack();
    V names;
    for (const Logged& e : events)
        if (e.name.rfind("ad_Impression", 0) != 0) names.push_back(e.name);
    EXPECT_EQ(names, (V{"rewarded_video_show", "Interstitial_show"}));
}

TEST_F(AdsTest, ImpressionReachesAnalyticsWithItsRevenue) {
    Start(AdFill::Fill);
    services::ShowVideoReward(AdLocation::Spin, [] {}, [] {});
    Frames(3);
    const Logged* impression = nullptr;
    for (const Logged& e : events)
        if (e.name == "ad_Impression_localmediation") impression = &e;
    ASSERT_NE(impression, nullptr);
    V keys;
    for (const auto& [k, v] : impression->params) keys.push_back(k);
    EXPECT_EQ(keys, (V{"ad_platform", "ad_source", "ad_unit_name", "currency", "value", "placement", "country_code",
                       "ad_format"}));
    EXPECT_EQ(std::get<std::string>(impression->params[0].second), "local_mediation");
    EXPECT_DOUBLE_EQ(std::get<double>(impression->params[4].second), 0.012);
    EXPECT_EQ(std::get<std::string>(impression->params[5].second), "Spin");
}

TEST_F(AdsTest, SceneChangeDuringAVideoDropsBothActionsButGivesTheGameBack) {
    Start(AdFill::Fill);
    int calls = 0;
    services::ShowVideoReward(AdLocation::Spin, [&] { ++calls; }, [&] { ++calls; });
    Frames(2);
    engine::SceneManager::LoadScene("GameScene");
    Frames(2);
    Seconds(1.1f);
    CloseWhenAllowed();
    Seconds(1);
    EXPECT_EQ(calls, 0);
    ExpectGameBack();
}

TEST_F(AdsTest, FocusLostDuringAnAdStopsItsClockAndShowsNoAppOpenAdOnReturn) {
    Start(AdFill::Fill);
    AppFocusManager::Install();
    V paused;
    AppFocusManager::AppPaused().AddListener(this, "t", [&](bool p) { paused.push_back(p ? "paused" : "back"); });
    Seconds(0.5f);  // an app-open ad is loaded again
    ASSERT_TRUE(ads->appOpen().IsAdAvailable());
    bool rewarded = false;
    services::ShowVideoReward(AdLocation::Spin, [&] { rewarded = true; }, [] {});
    Frames(2);
    float left = net->secondsLeft();
    engine::Input::Push({engine::DisplayEventType::FocusLost, {}, 0, 0, {}});
    engine::Input::Push({engine::DisplayEventType::Minimized, {}, 0, 0, {}});
    Seconds(2);
    EXPECT_FLOAT_EQ(net->secondsLeft(), left);
    engine::Input::Push({engine::DisplayEventType::Restored, {}, 0, 0, {}});
    engine::Input::Push({engine::DisplayEventType::FocusGained, {}, 0, 0, {}});
    Frames(2);
    EXPECT_EQ(net->showingFormat(), AdFormat::Rewarded);  // still the video, no app-open ad over it
    Seconds(1.1f);
    CloseWhenAllowed();
    EXPECT_TRUE(rewarded);
    ExpectGameBack();
    EXPECT_EQ(paused, (V{"paused", "paused", "back", "back"}));
    // Back from the background within 3 s of an ad: no app-open ad either.
    engine::AppEvents::SetPaused(true);
    engine::AppEvents::SetPaused(false);
    Frames(2);
    EXPECT_FALSE(net->showing());
    AppFocusManager::AppPaused().RemoveListeners(this);
    AppFocusManager::Uninstall();
}

TEST_F(AdsTest, BoughtNoAdsHoldsAfterARestart) {
    Start(AdFill::Fill);
    Seconds(0.5f);
    EXPECT_TRUE(net->bannerShown());
    // The store sells "no ads"; the game screen's remove-ads purchase goes through BuyManager.
    services::PurchaseProduct = [](ItemID, std::function<void(bool)> done) { done(true); };
    std::vector<ItemValue> rewards{{ItemID::RemoveAds, 1}};
    bool bought = false;
    BuyManager::Instance().Buy({{ItemID::pack_remove_ads, 0}}, &rewards, [&](bool ok) { bought = ok; },
                               AdLocation::RemoveAds);
    services::PurchaseProduct = nullptr;
    ASSERT_TRUE(bought);
    services::HideBanner();

    // A restart: the profile is read again from its file and the ads start afresh.
    User::Instance().userData = {};
    User::Instance().Init(GridCreator::Instance());
    ASSERT_EQ(User::Instance().Item(ItemID::RemoveAds), 1);
    User::Instance().SetItem(ItemID::PlayingLevel, 5);
    Start(AdFill::Fill);
    Seconds(1);
    EXPECT_FALSE(AdsManager::IsSpamAds());
    EXPECT_FALSE(net->bannerShown());
    EXPECT_FALSE(net->IsReady(AdFormat::Interstitial));
    EXPECT_FALSE(services::TryToShowInterstitial("spin_no_thank", {}, {}));
    EXPECT_FALSE(net->showing());  // no app-open ad either
    // Rewarded videos stay.
    bool rewarded = false;
    services::ShowVideoReward(AdLocation::Spin, [&] { rewarded = true; }, [] {});
    Frames(2);
    Seconds(1.1f);
    CloseWhenAllowed();
    EXPECT_TRUE(rewarded);
}

// ---- app-open ads over a scripted network: which unit loads ----

struct ScriptedNetwork : engine::ads::AdNetwork {
    std::vector<engine::ads::AdListener*> listeners;
    V loads;
    void AddListener(engine::ads::AdListener* l) override { listeners.push_back(l); }
    void RemoveListener(engine::ads::AdListener* l) override { std::erase(listeners, l); }
    void SetConsent(bool) override {}
    void Init(const std::string&, std::function<void()> done) override { done(); }
    bool initialized() const override { return true; }
    void Load(AdFormat f, const std::string& unit) override {
        if (f == AdFormat::AppOpen) loads.push_back(unit);
    }
    bool IsReady(AdFormat) const override { return false; }
    void Show(AdFormat, const std::string&) override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    bool bannerShown() const override { return false; }
    float bannerHeight() const override { return 0; }
    void OnApplicationPause(bool) override {}
    void Answer(bool ok) {
        std::string unit = loads.back();
        for (auto* l : std::vector(listeners)) {
            if (ok)
                l->OnAdLoaded(AdFormat::AppOpen, unit);
            else
                l->OnAdLoadFailed(AdFormat::AppOpen, unit, "No Fill");
        }
    }
};

TEST_F(AdsTest, AppOpenAdFallsBackAcrossItsThreeUnits) {
    ScriptedNetwork scripted;
    AdsManager& m = AdsManager::Install(scripted);
    m.Init();
    AppOpenAdManager& aoa = m.appOpen();
    EXPECT_EQ(scripted.loads, V{aoa.ID_TIER_1});
    scripted.Answer(false);
    scripted.Answer(true);  // the second unit fills
    EXPECT_EQ(scripted.loads, (V{aoa.ID_TIER_1, aoa.ID_TIER_2}));
    EXPECT_TRUE(aoa.IsAdAvailable());
    EXPECT_TRUE(aoa.splashShow);  // the first load is shown at once
    EXPECT_EQ(aoa.adsTier(), 0);

    aoa.ad = false;
    aoa.LoadAd();
    scripted.Answer(false);
    scripted.Answer(false);
    scripted.Answer(false);  // all three: no further load until asked again
    EXPECT_EQ(scripted.loads, (V{aoa.ID_TIER_1, aoa.ID_TIER_2, aoa.ID_TIER_1, aoa.ID_TIER_2, aoa.ID_TIER_3}));
    EXPECT_TRUE(aoa.closedSplashAOA);

    // A player who bought anything never loads one.
    User::Instance().SetItem(ItemID::IAP_Count, 1);
    aoa.LoadAd();
    EXPECT_EQ(scripted.loads.size(), 5u);
    AdsManager::Uninstall();
}

}  // namespace
}  // namespace adstest
