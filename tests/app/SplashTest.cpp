// The start-up as a player launches the program: the splash runs its steps one a frame, in
// order, behind the loading screen, then loads the game scene and uncovers it; the stored
// sound settings are what the player hears from the first frame of music on.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "StartUpRun.h"
#include "audio/AudioAssistant.h"
#include "game/ProfileSettings.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/scene/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "profile/DataPersistent.h"
#include "profile/User.h"
#include "ui/Loader.h"
#include "ui/PopupGDPR.h"
#include "ui/PopupManager.h"
#include "ui/SplashScene.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

using Steps = std::vector<std::pair<std::string, int64_t>>;

class Splash : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("gl-splash-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
        data = (dir / "data").string();
        engine::Log::SetStderr(false);
    }
    void TearDown() override {
        SplashScene::services = {};
        ProfileSettings::Instance().initVibration = {};
        engine::Log::SetStderr(true);
        engine::DataFolder::SetOverride({});
        fs::remove_all(dir);
    }
    int Launch(apptest::StartUpRun& run) {
        return run.Main({"--headless", "--frames", "3000", "--data-dir", data});
    }
    // The steps of the last launch, with their frames counted from the splash's first (0): the
    // splash scene is loaded at the end of the program's first frame.
    static Steps Ran() {
        Steps steps;
        if (SplashScene::stepsRun.empty()) return steps;
        int64_t first = SplashScene::stepsRun.front().frame;
        for (const auto& s : SplashScene::stepsRun) steps.emplace_back(std::string(s.step), s.frame - first);
        return steps;
    }
    static int64_t FirstFrame() { return SplashScene::stepsRun.empty() ? -1 : SplashScene::stepsRun.front().frame; }
    // Changes the stored profile between launches, as an earlier session would have.
    void EditProfile(const std::function<void(UserData&)>& edit) {
        engine::DataFolder::SetOverride(data);
        std::optional<UserData> stored = DataPersistent::ReadDataExist<UserData>(User::UserDataPath, true);
        ASSERT_TRUE(stored);
        edit(*stored);
        ASSERT_TRUE(DataPersistent::SaveData(User::UserDataPath, *stored, true));
        engine::DataFolder::SetOverride({});
    }
    fs::path dir;
    std::string data;
};

TEST_F(Splash, StartsOneStepAFrameInOrderThenLoadsTheGameScene) {
    // A first launch: the services that are not in the game keep their frames but run nothing
    // (vibration is there from the start); the ads start as soon as the consent is answered.
    apptest::StartUpRun first;
    std::vector<int32_t> sessionCount;  // per frame, from frame 1
    std::vector<bool> audio;
    first.eachFrame = [&](int64_t) {
        sessionCount.push_back(User::Instance().SessionCount());
        audio.push_back(AudioAssistant::main() != nullptr);
    };
    ASSERT_EQ(Launch(first), 0);
    // The consent popup holds the start until the player answers; the rest follows a frame a step.
    Steps ran = Ran();
    ASSERT_EQ(ran.size(), 12u);
    EXPECT_EQ(Steps(ran.begin(), ran.begin() + 5),
              (Steps{{"Profile", 0}, {"Audio", 1}, {"Vibration", 2}, {"LaunchCount", 3}, {"Consent", 4}}));
    EXPECT_EQ(first.consentTaps, 1);
    int64_t c = ran[6].second;
    EXPECT_GT(c, 5);
    EXPECT_EQ(Steps(ran.begin() + 5, ran.end()), (Steps{{"Ads", c - 1},
                                                        {"Collections", c},
                                                        {"Schedules", c + 1},
                                                        {"Shop", c + 2},
                                                        {"ReturningTutorials", c + 3},
                                                        {"DayCounters", c + 3},
                                                        {"LoadGameScene", c + 3}}));
    // What each step did was done in its frame, not before.
    int64_t f0 = FirstFrame();
    ASSERT_EQ(f0, 2);
    ASSERT_GE(sessionCount.size(), 9u);
    EXPECT_EQ(std::vector<int32_t>(sessionCount.begin() + f0 - 1, sessionCount.begin() + f0 + 4),
              (std::vector<int32_t>{-1, -1, -1, 0, 0}));
    EXPECT_EQ(std::vector<bool>(audio.begin() + f0 - 1, audio.begin() + f0 + 2), (std::vector<bool>{false, true, true}));
    EXPECT_GT(first.readyFrame, f0 + c);
    // The schedules' step wrote their file; nothing writes the talent-spin one.
    EXPECT_TRUE(fs::exists(fs::path(data) / "TimeSchedulePath"));
    EXPECT_FALSE(fs::exists(fs::path(data) / "SpinTalentManagerPath"));

    // With every service there, each starts in its own frame; ads are shown, so the splash
    // waits for the app-open ad before the last steps.
    Steps services;
    auto note = [&](const char* what) { return [&services, what] { services.emplace_back(what, engine::Time::frameCount()); }; };
    SplashScene::services.InitAds = note("ads");
    SplashScene::services.AppOpenAdWait = [] { return 0.5f; };
    apptest::StartUpRun second;
    // The program installs its vibration manager at start; the note replaces it before the splash.
    second.eachFrame = [&](int64_t frame) {
        if (frame == 1) ProfileSettings::Instance().initVibration = note("vibration");
    };
    ASSERT_EQ(Launch(second), 0);
    f0 = FirstFrame();
    EXPECT_EQ(services, (Steps{{"vibration", f0 + 2}, {"ads", f0 + 4}}));
    ran = Ran();
    ASSERT_EQ(ran.size(), 12u);
    EXPECT_EQ(second.consentTaps, 0);
    EXPECT_EQ(Steps(ran.begin(), ran.begin() + 9), (Steps{{"Profile", 0},
                                                          {"Audio", 1},
                                                          {"Vibration", 2},
                                                          {"LaunchCount", 3},
                                                          {"Ads", 4},
                                                          {"Collections", 5},
                                                          {"Schedules", 6},
                                                          {"Shop", 7},
                                                          {"AppOpenAd", 8}}));
    // Half a second of game time at 60 frames a second.
    EXPECT_NEAR(static_cast<double>(ran[9].second), 8 + 30, 1) << ran[9].first;
    EXPECT_EQ(ran[9].first, "ReturningTutorials");
    EXPECT_EQ(ran[11], (std::pair<std::string, int64_t>{"LoadGameScene", ran[9].second}));

    // A player who bought the removal of ads does not wait.
    EditProfile([](UserData& d) { d.items[ItemID::RemoveAds] = 1; });
    apptest::StartUpRun third;
    ASSERT_EQ(Launch(third), 0);
    ran = Ran();
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.back(), (std::pair<std::string, int64_t>{"LoadGameScene", 8}));
    for (const auto& step : ran) EXPECT_NE(step.first, "AppOpenAd");
}

// The centre of a shown button in screen pixels, where a player taps it.
std::optional<engine::Vec2> PopupButtonCentre(engine::ui::Button* button) {
    if (!button || !button->gameObject().activeInHierarchy()) return std::nullopt;
    auto* rt = engine::ui::RectTransform::Of(button->gameObject());
    std::optional<engine::Rect> r = rt ? engine::ui::RectTransformUtility::ScreenRect(*rt) : std::nullopt;
    if (!r) return std::nullopt;
    return engine::Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

PopupGDPR* Consent() {
    PopupManager* popups = PopupManager::Instance();
    return popups ? dynamic_cast<PopupGDPR*>(popups->GetPopup(PopupID::PopupGDPR)) : nullptr;
}

TEST_F(Splash, ConsentOnTheFirstLaunchOnlyHoldsTheStartUntilAnswered) {
    // The player reads for a while, then declines.
    constexpr int64_t kReading = 120;
    apptest::StartUpRun first;
    first.tapConsent = false;
    Steps ads;
    SplashScene::services.InitAds = [&] { ads.emplace_back("ads", engine::Time::frameCount()); };
    std::string thanks;
    int64_t shown = 0, tapped = 0;
    size_t stepsWhileShown = 0;
    first.eachFrame = [&](int64_t frame) {
        PopupGDPR* popup = Consent();
        if (!popup || !popup->isShown() || tapped) return;
        if (!shown) {
            shown = frame;
            thanks = popup->txtThankPlaying ? popup->txtThankPlaying->text() : "";
        }
        if (frame == shown + kReading) {
            stepsWhileShown = SplashScene::stepsRun.size();
            std::optional<engine::Vec2> no = PopupButtonCentre(popup->btnNoThank.Get());
            ASSERT_TRUE(no);
            engine::Input::InjectTap(*no);
            tapped = frame;
        }
    };
    ASSERT_EQ(Launch(first), 0);
    ASSERT_GT(shown, 0) << "no consent popup on a fresh data folder";
    EXPECT_EQ(thanks, "Thanks for playing\nGrid Legion");
    ASSERT_GT(tapped, 0);
    // Nothing after the consent started while it was open; the ads start once it is answered.
    EXPECT_EQ(stepsWhileShown, 5u);
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_GT(ads[0].second, tapped);
    EXPECT_GT(first.readyFrame, tapped);
    engine::DataFolder::SetOverride(data);
    std::optional<UserData> stored = DataPersistent::ReadDataExist<UserData>(User::UserDataPath, true);
    engine::DataFolder::SetOverride({});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->items[ItemID::AdConsent], 0);
    EXPECT_EQ(stored->items[ItemID::ShowedGDPR], 1);

    // Later launches ask nothing; the answer stays as given.
    apptest::StartUpRun second;
    bool seen = false;
    second.eachFrame = [&](int64_t) { seen = seen || (Consent() && Consent()->isShown()); };
    ASSERT_EQ(Launch(second), 0);
    EXPECT_FALSE(seen);
    EXPECT_EQ(second.consentTaps, 0);
    EXPECT_EQ(User::Instance().Item(ItemID::AdConsent), 0);

    // A player who agrees is stored as agreeing (what the bot taps).
    fs::remove_all(data);
    apptest::StartUpRun third;
    ASSERT_EQ(Launch(third), 0);
    EXPECT_EQ(third.consentTaps, 1);
    EXPECT_EQ(User::Instance().Item(ItemID::AdConsent), 1);
}

// What the loader shows, frame by frame.
struct Cover {
    bool shown = false, progress = false;
    float alpha = 0, bar = 0;
    std::string text;
};

Cover Look() {
    Cover c;
    Loader* loader = Loader::Instance();
    if (!loader) return c;
    c.shown = loader->isShowing();
    c.progress = loader->objProgress && loader->objProgress->activeInHierarchy();
    c.alpha = loader->splashBG ? loader->splashBG->alpha : -1;
    c.bar = loader->slider ? loader->slider->value() : -1;
    c.text = loader->txtLoading ? loader->txtLoading->text() : "";
    return c;
}

TEST_F(Splash, LoaderCreepsRunsTheTextThenFinishesAndFadesOnRealTime) {
    apptest::StartUpRun run;
    run.framesAfter = 90;
    std::vector<Cover> frames(1);  // frames[i] is frame i
    int64_t reload = 0;
    run.eachFrame = [&](int64_t frame) {
        frames.push_back(Look());
        // A later load (the next level) goes through the loader without the bar.
        if (run.readyFrame && !reload && frame == run.readyFrame + 5) {
            reload = frame;
            ASSERT_TRUE(Loader::Instance()->LoadScene("GameScene"));
            // The time scale does not slow the fade.
            engine::Time::SetTimeScale(0);
        }
    };
    ASSERT_EQ(Launch(run), 0);
    ASSERT_GT(run.readyFrame, 0);
    ASSERT_GT(reload, 0);

    // The splash: covered from its first frame, the bar creeping at 0.8 per 3 s of game time.
    int64_t f0 = FirstFrame();
    ASSERT_EQ(f0, 2);
    for (int64_t f = f0; f <= f0 + 8; ++f) {
        SCOPED_TRACE(f);
        EXPECT_TRUE(frames[f].shown);
        EXPECT_TRUE(frames[f].progress);
        EXPECT_EQ(frames[f].alpha, 1);
        EXPECT_NEAR(frames[f].bar, 0.8 / 3 * (f - f0) / 60.0, 0.006);
    }
    // The text runs "Loading" to "Loading..." and round again, 0.2 s (12 frames) each.
    const char* texts[] = {"Loading", "Loading.", "Loading..", "Loading...", "Loading"};
    for (int i = 0; i < 5; ++i) {
        int64_t mid = f0 + 12 * i + 6;
        ASSERT_LT(mid, static_cast<int64_t>(frames.size()));
        EXPECT_EQ(frames[mid].text, texts[i]) << "frame " << mid;
    }
    // After the game scene loaded, the bar runs on to 1 in one second, then the cover fades in
    // half a second and goes; only then can the game scene be touched.
    int64_t full = 0, gone = 0;
    for (int64_t f = f0; f <= run.readyFrame; ++f) {
        if (!full && frames[f].bar >= 1) full = f;
        if (!gone && !frames[f].shown) gone = f;
    }
    ASSERT_GT(full, 60);
    EXPECT_EQ(gone, run.readyFrame);
    EXPECT_NEAR(static_cast<double>(gone - full), 30, 1.5);
    EXPECT_EQ(frames[full].alpha, 1);
    EXPECT_NEAR(frames[full + 15].alpha, 0.5, 0.04);
    float from = frames[full - 60].bar;
    EXPECT_LT(from, 0.8f);
    for (int64_t f = full - 60; f < full; ++f) EXPECT_LE(frames[f].bar, frames[f + 1].bar) << f;
    EXPECT_NEAR(frames[full - 30].bar, (from + 1) / 2, 0.02);  // linearly

    // The later load: covered at once, no bar, a one-second fade on real time (the time scale is 0).
    const Cover& at = frames[reload + 1];
    EXPECT_TRUE(at.shown);
    EXPECT_FALSE(at.progress);
    EXPECT_EQ(at.bar, 0);
    EXPECT_EQ(at.alpha, 1);
    int64_t end = 0;
    for (int64_t f = reload + 1; f < static_cast<int64_t>(frames.size()); ++f)
        if (!frames[f].shown) {
            end = f;
            break;
        }
    ASSERT_GT(end, 0) << "the cover of the later load never went";
    EXPECT_NEAR(static_cast<double>(end - reload), 60 + 3, 3);
    EXPECT_NEAR(frames[end - 30].alpha, 0.5, 0.1);
    engine::Time::SetTimeScale(1);
}

TEST_F(Splash, StoredSoundSettingsReachTheAudioAtStartAndTogglesSwitchItAfter) {
    apptest::StartUpRun first;
    ASSERT_EQ(Launch(first), 0);
    // The player had switched music off; the settings file still says full volume.
    EditProfile([](UserData& d) { d.items[ItemID::Music] = 0; });
    struct Heard {
        float music = -1, sound = -1, musicSource = -1;
    };
    std::vector<Heard> heard(1);
    bool switched = false;
    apptest::StartUpRun second;
    second.framesAfter = 3;
    second.eachFrame = [&](int64_t frame) {
        Heard h;
        if (AudioAssistant* audio = AudioAssistant::main()) {
            h.music = audio->musicVolume();
            h.sound = audio->soundVolume();
            h.musicSource = audio->musicSource ? audio->musicSource->volume() : -1;
        }
        heard.push_back(h);
        if (second.readyFrame && frame == second.readyFrame + 1) {
            // The settings toggles act on the audio through the profile.
            User::Instance().SetEnableSound(false);
            switched = true;
        }
    };
    ASSERT_EQ(Launch(second), 0);
    ASSERT_TRUE(switched);
    int64_t audioStep = FirstFrame() + 1;
    ASSERT_GT(static_cast<int64_t>(heard.size()), audioStep);
    EXPECT_EQ(heard[audioStep - 1].music, -1) << "no audio player before its step";
    EXPECT_EQ(heard[audioStep].music, 0) << "the profile's music switch reaches the audio in its start step";
    EXPECT_EQ(heard[audioStep].musicSource, 0);
    EXPECT_EQ(heard[audioStep].sound, 1);
    EXPECT_EQ(heard.back().sound, 0);
    EXPECT_EQ(engine::Settings::GetFloat(AudioAssistant::kSoundVolumeKey, -1), 0);
    EXPECT_EQ(engine::Settings::GetFloat(AudioAssistant::kMusicVolumeKey, -1), 0);

    // Switched on in the profile but stored silent (a settings file from elsewhere): it plays.
    EditProfile([](UserData& d) { d.items[ItemID::Music] = 1; d.items[ItemID::Sound] = 1; });
    apptest::StartUpRun third;
    bool checked = false;
    third.eachFrame = [&](int64_t) {
        AudioAssistant* audio = AudioAssistant::main();
        if (checked || !audio) return;
        checked = true;
        EXPECT_EQ(audio->musicVolume(), 1);
        EXPECT_EQ(audio->soundVolume(), 1);
    };
    ASSERT_EQ(Launch(third), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
