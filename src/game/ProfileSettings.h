#pragma once
// Where the profile's settings toggles land: the music and sound volumes of the audio player and
// the vibration manager. Installed once at start-up (the splash), so a toggle switched in a popup
// really changes what is heard:
//
//     ProfileSettings::Install();        // User's settings target from now on
//     ProfileSettings::ApplyStored();    // after the audio player's Init
//
// The vibration manager is reached through `initVibration` (its owner fills it); while it is
// empty a vibration toggle is only stored.

#include <functional>

#include "profile/User.h"

namespace game {

class ProfileSettings : public UserSettingsTarget {
public:
    static ProfileSettings& Instance();
    static void Install();
    // Brings the audio player in line with the profile's toggles: a switched-off music or sound
    // is silent whatever the stored volume says, and a switched-on one stored at 0 plays at full
    // volume again (the stored volumes and the profile are two files; either may be lost). Each
    // repair is logged. Does nothing without an audio player.
    static void ApplyStored();

    std::function<void()> initVibration;

    void SetMusicVolume(float volume) override;
    void SetSoundVolume(float volume) override;
    void InitVibration() override;
};

}  // namespace game
