#pragma once
// VibrateManager: the player's vibration switch applied to the haptics service, and the game's
// one haptic call. One per process; Install() opens the service and makes the manager the
// settings target's vibration, so the settings popup's switch and the splash's Vibration step
// both land here:
//
//     VibrateManager::Install(headless);            // at start-up (App)
//     User::Instance().SetEnableVibrate(false);     // -> Init() -> haptics off
//     VibrateManager::Instance().Haptic(engine::HapticTypes::LightImpact);  // plays nothing now
//
// Init() reads the profile's Vibrate amount: exactly 1 is on, anything else (0, or a damaged
// value) is off. Without a service (Install not called) Init and Haptic do nothing.

#include <memory>

#include "platform/haptics/Haptics.h"

namespace game {

class VibrateManager {
public:
    static VibrateManager& Instance();
    // Opens the haptics service for this run and fills ProfileSettings' vibration hook.
    static void Install(bool headless);

    // Switches haptics on when the profile's Vibrate amount is 1, off otherwise.
    void Init();
    // Plays one pattern through the service (rumble, the first device); nothing while off.
    bool Haptic(engine::HapticTypes type);

    // The service in use (tests give their own); may be null before Install.
    void SetService(std::unique_ptr<engine::Haptics> service) { service_ = std::move(service); }
    engine::Haptics* service() const { return service_.get(); }

private:
    std::unique_ptr<engine::Haptics> service_;
};

}  // namespace game
