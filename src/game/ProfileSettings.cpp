/*
 * Forwards the profile's music, sound and vibration settings to the audio player and a vibration
 * callback. Install hands the single instance to User, and ApplyStored reconciles both sides once
 * the audio player exists.
 */
#include "game/ProfileSettings.h"

#include "audio/AudioAssistant.h"
#include "platform/Log.h"

namespace game {

// A function-local static, so the address given to User stays valid until the process shuts down.
ProfileSettings& ProfileSettings::Instance() {
    static ProfileSettings target;
    return target;
}

void ProfileSettings::Install() {
    User::Instance().SetSettingsTarget(&Instance());
}

void ProfileSettings::ApplyStored() {
    AudioAssistant* audio = AudioAssistant::main();
    if (!audio) return;
    const User& user = User::Instance();
    // Compares on/off only, so a partial volume survives: on with 0.4 stays 0.4, on with 0 becomes
    // 1, off with 0.4 becomes 0.
    if (user.EnableMusic() != (audio->musicVolume() > 0)) {
        engine::Log::Info("Music is ", user.EnableMusic() ? "on" : "off", " in the profile: its stored volume ",
                          audio->musicVolume(), " follows");
        audio->SetMusicVolume(user.EnableMusic() ? 1.0f : 0.0f);
    }
    if (user.EnableSound() != (audio->soundVolume() > 0)) {
        engine::Log::Info("Sound is ", user.EnableSound() ? "on" : "off", " in the profile: its stored volume ",
                          audio->soundVolume(), " follows");
        audio->SetSoundVolume(user.EnableSound() ? 1.0f : 0.0f);
    }
}

void ProfileSettings::SetMusicVolume(float volume) {
    if (AudioAssistant* audio = AudioAssistant::main()) audio->SetMusicVolume(volume);
}

void ProfileSettings::SetSoundVolume(float volume) {
    if (AudioAssistant* audio = AudioAssistant::main()) audio->SetSoundVolume(volume);
}

void ProfileSettings::InitVibration() {
    // Calling an empty std::function would throw, hence the test.
    if (initVibration) initVibration();
}

}  // namespace game
