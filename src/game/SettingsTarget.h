#pragma once
// SettingsTarget: what the settings toggles of the profile act on. Switching music or sound
// writes its volume (1 or 0) into the audio player, which stores it as "Music Volume" or
// "SFX Volume" and applies it to its sources at once; switching vibration has no haptics service
// to reach yet, so only the profile keeps it.
//
//     SettingsTarget::Install();               // once, after the audio player is made
//     User::Instance().SetEnableSound(false);  // every sound source is silent, "SFX Volume" 0
//
// Volumes go to AudioAssistant::main() at the time of the switch: without an audio player the
// switch is stored in the profile only. Main thread only.

#include "profile/User.h"

namespace game {

class SettingsTarget final : public UserSettingsTarget {
public:
    // The target of the process, set on the profile (User::Instance()).
    static void Install();

    void SetMusicVolume(float volume) override;
    void SetSoundVolume(float volume) override;
    void InitVibration() override;
};

}  // namespace game
