// The settings popup as a player uses it: opened by the game screen's settings button, its
// switches silence the music and the sounds on the audio device at once, and what was switched
// is still so after the game is started again.

#include <gtest/gtest.h>

#include "MinorPopupFixture.h"
#include "platform/Settings.h"
#include "platform/render/Sprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/PopupSetting.h"

namespace popuptest {
namespace {

using game::AudioAssistant;
using game::ItemID;
using game::PopupID;
using game::PopupSetting;
using game::User;

// Works the settings popup by taps on the real buttons and follows each switch to the places it
// must reach: the profile item, the stored volume, the audio sources and the sprite behind the
// switch. OpenSettings yields null when the popup is not showing, so the tests assert on it before
// going on. Relaunch stands for closing and starting the game, after which the popup has to be
// opened and fetched again.
class PopupSettingTest : public MinorPopupTest {
protected:
    PopupSetting* OpenSettings() {
        Tap(game::GameScene::main()->btnSetting);
        Settle();
        return Showing<PopupSetting>(PopupID::PopupSetting);
    }
    static bool Shows(const engine::Ref<engine::ui::Image>& img, const std::string& sprite) {
        // The first test matters when a name is unknown: an image without a sprite must not count
        // as a match for a sprite that was not found.
        return img->sprite() && img->sprite() == engine::Sprites::Find(sprite);
    }
    static AudioAssistant& Audio() { return *AudioAssistant::main(); }
};

TEST_F(PopupSettingTest, SwitchesSilenceTheAudioAtOnceAndStaySoAfterARestart) {
    PopupSetting* popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->txtVersion->text(), std::string("v.") + GL_VERSION);
    for (auto* t : {&popup->btnMusic, &popup->btnSound, &popup->btnVibrate}) EXPECT_TRUE((*t)->isOn());
    EXPECT_TRUE(Shows(popup->musicBG, popup->musicOn));

    Tap(popup->btnMusic);
    EXPECT_EQ(User::Instance().Item(ItemID::Music), 0);
    // The default of -1 tells a stored 0 from a setting that was not written at all.
    EXPECT_EQ(engine::Settings::GetFloat("Music Volume", -1), 0.0f);
    EXPECT_EQ(Audio().musicSource->volume(), 0.0f);
    EXPECT_FALSE(popup->btnMusic->isOn());
    EXPECT_TRUE(Shows(popup->musicBG, popup->musicOff));

    Tap(popup->btnSound);
    EXPECT_EQ(User::Instance().Item(ItemID::Sound), 0);
    EXPECT_EQ(engine::Settings::GetFloat("SFX Volume", -1), 0.0f);
    for (auto& s : Audio().soundSources) EXPECT_EQ(s->volume(), 0.0f);
    // Empties the record so that the single play expected below can only be the Coin sound.
    audio_->silent()->ClearRecord();
    AudioAssistant::mixBuffer.clear();
    AudioAssistant::PlaySound("Coin");
    // A silenced sound still reaches the device, at volume 0: the switch works through the volume
    // and does not skip the play.
    ASSERT_EQ(audio_->silent()->plays().size(), 1u);
    EXPECT_EQ(audio_->silent()->plays()[0].volume, 0.0f);
    EXPECT_TRUE(Shows(popup->soundBG, popup->soundOff));

    // This fixture installs no vibration manager: the switch is kept in the profile.
    Tap(popup->btnVibrate);
    EXPECT_EQ(User::Instance().Item(ItemID::Vibrate), 0);
    EXPECT_TRUE(Shows(popup->vibrateBG, popup->vibrateOff));

    Relaunch();
    // Read before the popup is opened again, so the start itself must have applied the stored
    // volume. Audio() looks the assistant up at each call and so finds the one of the new run.
    EXPECT_EQ(Audio().musicSource->volume(), 0.0f);
    for (auto& s : Audio().soundSources) EXPECT_EQ(s->volume(), 0.0f);
    // The popup pointer from before the relaunch must not be used any more.
    popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    for (auto* t : {&popup->btnMusic, &popup->btnSound, &popup->btnVibrate}) EXPECT_FALSE((*t)->isOn());
    EXPECT_TRUE(Shows(popup->musicBG, popup->musicOff));

    // And back on.
    Tap(popup->btnMusic);
    Tap(popup->btnSound);
    EXPECT_EQ(Audio().musicSource->volume(), 1.0f);
    for (auto& s : Audio().soundSources) EXPECT_EQ(s->volume(), 1.0f);
    EXPECT_EQ(engine::Settings::GetFloat("Music Volume", -1), 1.0f);
    EXPECT_EQ(User::Instance().Item(ItemID::Music), 1);
    EXPECT_EQ(User::Instance().Item(ItemID::Sound), 1);
}

TEST_F(PopupSettingTest, TheCloseButtonAndTheBackKeyLeadBackToTheBoard) {
    PopupSetting* popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    // While the popup is open the game is in the Popup state; closing it has to bring Prepare
    // back, or the board would stay blocked.
    EXPECT_EQ(game::GameManager::Instance()->state(), game::GameState::Popup);
    Tap(popup->btnClose);
    Settle();
    EXPECT_FALSE(popup->isShown());
    EXPECT_EQ(game::GameManager::Instance()->state(), game::GameState::Prepare);

    // Opening it a second time also shows that the close left the popup and its button usable.
    popup = OpenSettings();
    ASSERT_NE(popup, nullptr);
    engine::Input::InjectBack();
    Settle();
    EXPECT_FALSE(popup->isShown());
}

}  // namespace
}  // namespace popuptest
