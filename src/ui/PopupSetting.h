#pragma once
// PopupSetting: the settings popup of the game screen. Three switches, music, sound and
// vibration, each beside a picture that shows it on or off, and the game's version under them.
// A switch stores its value in the profile (the amounts Music, Sound and Vibrate), which applies
// it: music and sound set the audio player's stored volumes ("Music Volume", "SFX Volume") to 1
// or 0 at once, vibration has no haptics service yet and is only kept.
//
//     popup.OnMusic(false);    // what a tap on the music switch does when it is on
//
// Every show reads the switches from the profile again, so what it shows is what is stored.

#include <string>

#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine::ui {
class Image;
class Text;
class Toggle;
}  // namespace engine::ui

namespace game {

class PopupSetting : public engine::ComponentT<PopupSetting, Popup> {
public:
    engine::Ref<engine::ui::Toggle> btnVibrate, btnMusic, btnSound;
    engine::Ref<engine::ui::Image> vibrateBG, musicBG, soundBG;
    std::string toggleOff = "ui/toggle_off", toggleOn = "ui/toggle_on";
    std::string vibrateOff = "ui/icon_vibrate_off", vibrateOn = "ui/icon_vibrate_on";
    std::string soundOff = "ui/icon_sound_off", soundOn = "ui/icon_sound_on";
    std::string musicOff = "ui/icon_music_off", musicOn = "ui/icon_music_on";
    engine::Ref<engine::ui::Text> txtVersion;

    PopupSetting() = default;
    PopupSetting(const PopupSetting&) = default;

    // "v." and the application's version.
    static std::string VersionText();

    // ---- the switches' rules: store in the profile (which applies it), then show it ----
    void OnMusic(bool on);
    void OnSound(bool on);
    void OnVibrate(bool on);

    // The popup's template: a dimmed backdrop, a rounded panel with the title, the three rows and
    // the version, and a close button; inactive, with popupID PopupSetting.
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    enum class Kind { Music, Sound, Vibrate };
    void Bind(Kind kind);
    // The switch and its picture as the profile has it.
    void ShowState(Kind kind);
    void Switch(Kind kind, bool on);
};

}  // namespace game
