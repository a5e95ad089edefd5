// Vibration as the player switches it: the settings popup's switch turns the haptics off and on
// at once and is kept in the profile, and the start-up applies the kept switch.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "StepRun.h"
#include "platform/Log.h"
#include "profile/User.h"
#include "services/VibrateManager.h"
#include "ui/MinorPopupFixture.h"
#include "ui/PopupSetting.h"

namespace {

using engine::HapticTypes;
using game::ItemID;
using game::User;
using game::VibrateManager;

// Records what the game asks of the haptics service.
class RecordingHaptics : public engine::Haptics {
public:
    // Kept apart from the service because the manager takes the recorder by unique_ptr. The test
    // shares ownership of this log and can read it without reaching into the recorder.
    struct Log {
        std::vector<bool> switched;
        std::vector<HapticTypes> played;
    };
    explicit RecordingHaptics(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void SetHapticsActive(bool active) override {
        active_ = active;
        log_->switched.push_back(active);
    }
    bool hapticsActive() const override { return active_; }
    // Refuses and records nothing while switched off, so `played` holds just the effects that got
    // past the switch.
    bool Haptic(HapticTypes type) override {
        if (!active_) return false;
        log_->played.push_back(type);
        return true;
    }
    std::string_view description() const override { return "recording"; }

private:
    std::shared_ptr<Log> log_;
    // Starts off, so a recorder found on must have been switched on by a call to SetHapticsActive.
    bool active_ = false;
};

class VibrateManagerTest : public popuptest::MinorPopupTest {
protected:
    void SetUp() override {
        MinorPopupTest::SetUp();
        // The recorder has to be in place before Init, which sets the service's switch from the
        // profile. With the order reversed, Init would act on the earlier service and the recorder
        // would stay off.
        VibrateManager::Instance().SetService(std::make_unique<RecordingHaptics>(log_));
        VibrateManager::Install(true);
        VibrateManager::Instance().Init();
    }
    void TearDown() override {
        // The manager and the profile settings are singletons that outlive the test, so what the
        // test put into them is reset before the base fixture is torn down.
        VibrateManager::Instance().SetService(nullptr);
        game::ProfileSettings::Instance().initVibration = {};
        MinorPopupTest::TearDown();
    }
    std::shared_ptr<RecordingHaptics::Log> log_ = std::make_shared<RecordingHaptics::Log>();
};

TEST_F(VibrateManagerTest, TheSettingsSwitchTurnsHapticsOffAndOnAtOnceAndIsKept) {
    VibrateManager& vibrate = VibrateManager::Instance();
    ASSERT_TRUE(vibrate.service()->hapticsActive());
    Tap(game::GameScene::main()->btnSetting);
    Settle();
    auto* popup = Showing<game::PopupSetting>(game::PopupID::PopupSetting);
    ASSERT_NE(popup, nullptr);

    Tap(popup->btnVibrate);
    EXPECT_FALSE(vibrate.service()->hapticsActive());
    // Asked for while the switch is off: the manager must answer false and the request must leave
    // no trace in the log.
    EXPECT_FALSE(vibrate.Haptic(HapticTypes::LightImpact));
    EXPECT_TRUE(log_->played.empty());

    // Kept in the profile's file: read again on the next launch.
    Relaunch();
    EXPECT_EQ(User::Instance().Item(ItemID::Vibrate), 0);
    vibrate.Init();  // the splash's step on that launch
    EXPECT_FALSE(vibrate.service()->hapticsActive());

    Tap(game::GameScene::main()->btnSetting);
    Settle();
    // Looked up again, because the pointer found earlier belongs to the screen from before the
    // relaunch.
    popup = Showing<game::PopupSetting>(game::PopupID::PopupSetting);
    ASSERT_NE(popup, nullptr);
    Tap(popup->btnVibrate);
    EXPECT_TRUE(vibrate.service()->hapticsActive());
    EXPECT_TRUE(vibrate.Haptic(HapticTypes::MediumImpact));
    // Exactly one entry: the LightImpact refused earlier must not be played late once the switch
    // is on again.
    EXPECT_EQ(log_->played, std::vector<HapticTypes>{HapticTypes::MediumImpact});
}

TEST_F(VibrateManagerTest, OnlyAnAmountOfExactlyOneSwitchesHapticsOn) {
    // A damaged profile may hold anything; only 1 means on.
    struct Case {
        int32_t amount;
        bool on;
    };
    // The order matters: 2 comes right after 1, so it must actively turn running haptics off, and
    // the last 1 shows that they come back after damaged amounts.
    for (Case c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}, Case{1, true}}) {
        // Written straight into the items, so that amounts such as 2 and -1 reach Init as they
        // are.
        User::Instance().userData.items[ItemID::Vibrate] = c.amount;
        VibrateManager::Instance().Init();
        EXPECT_EQ(VibrateManager::Instance().service()->hapticsActive(), c.on) << c.amount;
    }
}

TEST(VibrateManagerStartUp, TheSplashAppliesTheKeptSwitchBeforeTheGameStarts) {
    engine::Log::SetStderr(false);
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("gl_vibrate_" + std::to_string(getpid()));
    fs::remove_all(dir);
    // Both starts get the same data folder, which carries the switch from the first to the second.
    // The manager lives on between them within this process, so its state alone would prove
    // nothing.
    std::vector<std::string> args = {"--headless", "--frames", "3000", "--data-dir", dir.string()};
    {
        apptest::StepRun first;
        // Answers true on its first call, so the switch is checked and turned off once.
        first.steps = {[] {
            EXPECT_TRUE(VibrateManager::Instance().service()->hapticsActive());
            User::Instance().SetEnableVibrate(false);
            return true;
        }};
        ASSERT_EQ(first.Main(args), 0);
    }
    // Switched on by hand: the second start must read the profile and switch it off again.
    VibrateManager::Instance().service()->SetHapticsActive(true);
    apptest::StepRun second;
    second.steps = {[] {
        EXPECT_FALSE(VibrateManager::Instance().service()->hapticsActive());
        return true;
    }};
    ASSERT_EQ(second.Main(args), 0);
    // The expectation inside the step counts only if the step ran; a run that ended at the frame
    // cap would leave it unfinished.
    EXPECT_TRUE(second.finished());
    fs::remove_all(dir);
    engine::Log::SetStderr(true);
}

}  // namespace
