/*
 * One process-wide manager holds the haptics service; the settings hook calls Init to apply the
 * switch, and Haptic plays through that same service.
 */
#include "services/VibrateManager.h"

#include "game/ProfileSettings.h"
#include "profile/User.h"

namespace game {

VibrateManager& VibrateManager::Instance() {
    static VibrateManager manager;
    return manager;
}

void VibrateManager::Install(bool headless) {
    VibrateManager& manager = Instance();
    // A service already set is kept, so a second Install opens nothing.
    if (!manager.service_) manager.service_ = engine::Haptics::Open(headless);
    ProfileSettings::Instance().initVibration = [] { Instance().Init(); };
}

void VibrateManager::Init() {
    if (!service_) return;
    service_->SetHapticsActive(User::Instance().Item(ItemID::Vibrate) == 1);
}

bool VibrateManager::Haptic(engine::HapticTypes type) {
    return service_ && service_->Haptic(type);
}

}  // namespace game
