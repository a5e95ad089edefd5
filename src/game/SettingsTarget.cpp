#include "game/SettingsTarget.h"

#include "audio/AudioAssistant.h"
#include "platform/Log.h"

namespace game {

void SettingsTarget::Install() {
    static SettingsTarget target;
    User::Instance().SetSettingsTarget(&target);
}

void SettingsTarget::SetMusicVolume(float volume) {
    if (AudioAssistant* audio = AudioAssistant::main()) audio->SetMusicVolume(volume);
}

void SettingsTarget::SetSoundVolume(float volume) {
    if (AudioAssistant* audio = AudioAssistant::main()) audio->SetSoundVolume(volume);
}

void SettingsTarget::InitVibration() {
    // No haptics service on this platform yet: the profile's Vibrate amount is the setting.
    engine::Log::Info("Vibration ", User::Instance().EnableVibrate() ? "on" : "off",
                      " (stored; no haptics service to apply it)");
}

}  // namespace game
