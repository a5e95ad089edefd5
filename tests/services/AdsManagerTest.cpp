// The ads manager over the local ad network on the real game screen: rewarded videos in every
// outcome (ready, no fill, failure to show, reward before or after the close, closed early), the
// interstitial rule (level, cooldown, never in a battle or a drag, never after a purchase), the
// game given back after every ad, scene changes, the background, impressions, app-open ads and
// their unit fallback, and a bought "no ads" kept over a restart.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/GameSceneHarness.h"
#include "platform/AppEvents.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/StoreDialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "profile/BuyManager.h"
#include "profile/Services.h"
#include "services/AdsManager.h"
#include "services/AppFocusManager.h"
#include "services/AppOpenAdManager.h"
#include "services/FirebaseManager.h"
#include "services/InAppManager.h"

namespace adstest {
namespace {

using namespace game;
using engine::ads::AdFill;
using engine::ads::AdFormat;
using engine::ads::LocalAdNetwork;
using V = std::vector<std::string>;
using nlohmann::json;

class AdsTest : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        OpenGameScene(/*withInput=*/true, 1000);
        User::Instance().SetItem(ItemID::Music, 1);
        User::Instance().SetItem(ItemID::Sound, 1);
        User::Instance().SetItem(ItemID::PlayingLevel, 5);
    }
    void TearDown() override {
        InAppManager::Uninstall();
        FirebaseManager::Uninstall();
        AdsManager::Uninstall();
        net.reset();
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

    // Analytics as the game runs it, writing its file in the data folder.
    FirebaseManager& Analytics(bool ready = true) {
        if (!FirebaseManager::main()) FirebaseManager::Install();
        FirebaseManager* fm = FirebaseManager::main();
        EXPECT_TRUE(fm);
        if (ready) {
            EXPECT_TRUE(engine_->RunUntil([&] { return fm->firebaseInitialized; }, 60));
        }
        return *fm;
    }
    // The lines of the analytics file of that kind ("event", "attribution") and name.
    std::vector<json> Lines(const std::string& kind, const std::string& name) {
        if (FirebaseManager* fm = FirebaseManager::main()) fm->service()->Flush();
        std::vector<json> out;
        std::ifstream in(FirebaseManager::AnalyticsPath());
        for (std::string line; std::getline(in, line);) {
            json j = json::parse(line, nullptr, false);
            if (j.value("kind", "") == kind && j.value("name", "") == name) out.push_back(j);
        }
        return out;
    }
    static std::optional<engine::Rect> ScreenRect(const engine::Ref<engine::ui::Button>& b) {
        auto* rt = engine::ui::RectTransform::Of(b->gameObject());
        return rt ? engine::ui::RectTransformUtility::ScreenRect(*rt) : std::nullopt;
    }
    // The game goes to the background and comes back, as the store's sheet or the home key do.
    void AwayAndBack() {
        engine::AppEvents::SetFocus(false);
        engine::AppEvents::SetPaused(true);
        Frames(2);
        engine::AppEvents::SetPaused(false);
        engine::AppEvents::SetFocus(true);
        Frames(2);
    }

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
}

// What the ads tell analytics: a granted video and an opened interstitial with the level and the
// placement (and to attribution), every impression with its revenue, even before analytics is up.
TEST_F(AdsTest, AdsReportToAnalyticsWithTheirLevelAndPlacement) {
    Start(AdFill::Fill);
    FirebaseManager& fm = Analytics(/*ready=*/false);
    ASSERT_FALSE(fm.firebaseInitialized);
    engine::ads::AdImpression early;
    early.format = AdFormat::Banner;
    early.adNetwork = "local";
    early.placement = "banner";
    early.revenue = 0.002;
    ads->OnImpression(early);
    Analytics();

    services::ShowVideoReward(AdLocation::Spin, [] {}, [] {});
    Frames(2);
    Seconds(1.1f);
    CloseWhenAllowed();
    Seconds(10.5f);  // past the cooldown
    ASSERT_TRUE(services::TryToShowInterstitial("PopupCard", {}, {}));
    Frames(2);
    CloseWhenAllowed();

    std::vector<json> videos = Lines("event", "rewarded_video_show");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0]["params"], (json{{"level", 5}, {"placement", "Spin"}}));
    std::vector<json> inters = Lines("event", "Interstitial_show");
    ASSERT_EQ(inters.size(), 1u);
    EXPECT_EQ(inters[0]["params"], (json{{"level", 5}, {"placement", "PopupCard"}}));
    EXPECT_EQ(Lines("attribution", "rewarded_video_show").size(), 1u);
    EXPECT_EQ(Lines("attribution", "Interstitial_show").size(), 1u);

    std::vector<json> impressions = Lines("event", "ad_Impression_localmediation");
    ASSERT_GE(impressions.size(), 3u);  // the early banner, the video, the interstitial
    EXPECT_EQ(impressions[0]["params"]["placement"], "banner");
    const json* video = nullptr;
    for (const json& j : impressions)
        if (j["params"]["placement"] == "Spin") video = &j;
    ASSERT_NE(video, nullptr);
    V keys;
    for (const auto& [k, v] : (*video)["params"].items()) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (V{"ad_format", "ad_platform", "ad_source", "ad_unit_name", "country_code", "currency",
                       "placement", "value"}));
    EXPECT_EQ((*video)["params"]["ad_platform"], "local_mediation");
    EXPECT_DOUBLE_EQ((*video)["params"]["value"].get<double>(), 0.012);
}

// The interstitial pacing comes from the operator's remote file once its fetch is over; until
// then the ads keep their own start values.
TEST_F(AdsTest, AdsFollowTheRemotePacingOnceItHasLoaded) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: none
        float cooldown;
        int level;
        float waitAoa;
    };
    const Case cases[] = {
        {"no file: the remote defaults", nullptr, 10, 2, 6},
        {"operator's values", R"({"time_show_inter": 45, "level_show_inter": 5, "wait_aoa": 3})", 45, 5, 3},
        {"out of range", R"({"time_show_inter": -20, "wait_aoa": 100000})", 0, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FirebaseManager::Uninstall();
        std::filesystem::remove(dir_ / "remote_config.json");
        if (c.file) std::ofstream(dir_ / "remote_config.json") << c.file;
        FirebaseManager::Install();
        AdsManager::Uninstall();
        net = std::make_unique<LocalAdNetwork>(engine::ads::AdSettings{});
        ads = &AdsManager::Install(*net);
        ads->Init();
        EXPECT_EQ(ads->interCooldown, 30);  // fetching: the ads' own values
        EXPECT_EQ(ads->interFromLevel, 3);
        EXPECT_FALSE(AdsManager::Remote().has_value());
        ASSERT_TRUE(engine_->RunUntil([] { return FirebaseManager::remote().FetchDone.load(); }, 600));
        Frames(2);
        EXPECT_EQ(ads->interCooldown, c.cooldown);
        EXPECT_EQ(ads->interFromLevel, c.level);
        ASSERT_TRUE(AdsManager::Remote().has_value());
        EXPECT_EQ(AdsManager::Remote()->wait_aoa, c.waitAoa);
    }
}

// The store's sheet takes the player away from the game and back: no app-open ad greets the
// return, nor one within 3 seconds of the purchase's end; a bought pack hides the banner for good
// and is reported.
TEST_F(AdsTest, ReturningFromTheStoresSheetShowsNoAppOpenAd) {
    Start(AdFill::Fill);
    Analytics();
    ASSERT_TRUE(InAppManager::Install());
    Seconds(4);  // the store has started, the app-open ad is loaded again, the last ad is long past
    ASSERT_TRUE(InAppManager::Instance()->IsInitialized());
    ASSERT_TRUE(ads->appOpen().IsAdAvailable());
    ASSERT_TRUE(net->bannerShown());
    std::vector<bool> answers;
    auto tap = [&](engine::store::StoreDialog::Choice choice) {
        Frames(1);
        std::optional<engine::Vec2> p = engine::store::StoreDialog::ButtonPoint(choice);
        ASSERT_TRUE(p) << "no store sheet on screen";
        engine::Input::InjectTap(*p);
        Frames(4);
    };

    services::PurchaseProduct(ItemID::pack_gold_1, [&](bool ok) { answers.push_back(ok); });
    AwayAndBack();  // while the sheet is up
    EXPECT_FALSE(net->showing());
    tap(engine::store::StoreDialog::Choice::Cancel);
    EXPECT_EQ(answers, std::vector<bool>{false});
    AwayAndBack();  // just after it ended
    EXPECT_FALSE(net->showing());
    Seconds(3.5f);
    AwayAndBack();  // later an app-open ad is welcome again
    EXPECT_EQ(net->showingFormat(), AdFormat::AppOpen);
    CloseWhenAllowed();

    Seconds(4);
    services::PurchaseProduct(ItemID::pack_gold_1, [&](bool ok) { answers.push_back(ok); });
    AwayAndBack();
    EXPECT_FALSE(net->showing());
    tap(engine::store::StoreDialog::Choice::Buy);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_FALSE(net->bannerShown());
    EXPECT_EQ(services::BannerHeight(), 0);
    std::vector<json> bought = Lines("event", "iapPurchased");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["params"], (json{{"item_id", "pack_gold_1"}, {"level", 5}}));
}

// The bottom buttons stand above the banner while it shows, still slide away when the battle
// starts, and come back down once ads are removed.
TEST_F(AdsTest, TheBottomButtonsKeepRoomForTheBanner) {
    GameScene* screen = GameScene::main();
    ASSERT_TRUE(screen);
    std::optional<engine::Rect> plain = ScreenRect(screen->btnPlay);
    ASSERT_TRUE(plain);
    Start(AdFill::Fill);
    Seconds(0.5f);
    ASSERT_TRUE(net->bannerShown());
    float banner = services::BannerHeight();
    ASSERT_GT(banner, 0);
    Frames(2);
    float screenH = static_cast<float>(engine::Screen::height());
    for (auto* b : {&screen->btnPlay, &screen->btnBuyMeele, &screen->btnBuyRange}) {
        std::optional<engine::Rect> r = ScreenRect(*b);
        ASSERT_TRUE(r);
        EXPECT_LE(r->y + r->h, screenH - banner + 0.5f) << b->Get()->gameObject().name();
    }
    EXPECT_NEAR(ScreenRect(screen->btnPlay)->y, plain->y - banner, 0.5f);

    // The battle's start slides them off the screen as before.
    GameManager::Instance()->SetState(GameState::Prepare);
    engine::Rect r = *ScreenRect(screen->btnPlay);
    engine::Input::InjectTap({r.x + r.w / 2, r.y + r.h / 2});
    Seconds(0.6f);
    ASSERT_EQ(GameManager::Instance()->state(), GameState::Playing);
    EXPECT_GT(ScreenRect(screen->btnPlay)->y, screenH);

    // A new board, then "no ads" bought: the room goes back to the board's buttons.
    engine::SceneManager::LoadScene("GameScene");
    Frames(3);
    screen = GameScene::main();
    EXPECT_NEAR(ScreenRect(screen->btnPlay)->y, plain->y - banner, 0.5f);
    User::Instance().SetItem(ItemID::RemoveAds, 1);
    services::HideBanner();
    Frames(2);
    EXPECT_NEAR(ScreenRect(screen->btnPlay)->y, plain->y, 0.5f);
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

// The program ends with the game's own network and the manager still installed (as every run of
// the game does): the manager goes before the network it listens to.
TEST(AdsManagerExit, AProcessEndingWithTheAdsInstalledExitsCleanly) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gl_ads_exit_" + std::to_string(getpid()));
    EXPECT_EXIT(
        {
            engine::Log::SetStderr(false);
            engine::DataFolder::SetOverride(dir);
            AdsManager::Uninstall();
            (void)AdsManager::Instance();  // something asked for the manager first
            AdsManager::InstallLocal(AdFill::NoFill, AdFill::NoFill);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(dir);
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
