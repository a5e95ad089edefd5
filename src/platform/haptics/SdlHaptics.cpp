// The rumble device behind Haptics::Open.
#include <SDL.h>

#include <string>

#include "platform/Log.h"
#include "platform/haptics/Haptics.h"

namespace engine {

namespace {

// Owns an opened device with rumble initialised, plus one reference on SDL's haptic subsystem; the
// destructor gives both back, the device first because it depends on the subsystem.
class SdlHaptics final : public Haptics {
public:
    SdlHaptics(SDL_Haptic* device, std::string name) : device_(device), description_("rumble device '" + name + "'") {}
    ~SdlHaptics() override {
        SDL_HapticClose(device_);
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
    void SetHapticsActive(bool active) override {
        active_ = active;
        // Cuts a pulse that is still running; clearing the flag alone would only stop later ones.
        if (!active) SDL_HapticRumbleStop(device_);
        Log::Info("Haptics ", active ? "on" : "off", " (", description_, ")");
    }
    bool hapticsActive() const override { return active_; }
    bool Haptic(HapticTypes type) override {
        if (!active_) return false;
        HapticPulse p = HapticPattern(type);
        if (SDL_HapticRumblePlay(device_, p.strength, p.milliseconds) != 0) {
            Log::Error("Haptic ", HapticName(type), " not played: ", SDL_GetError());
            return false;
        }
        return true;
    }
    std::string_view description() const override { return description_; }

private:
    SDL_Haptic* device_;
    std::string description_;
    bool active_ = false;
};

}  // namespace

std::unique_ptr<Haptics> Haptics::Open(bool headless) {
    // Tests and the bot run headless: a pad left on the desk must not buzz under them.
    if (headless) return LogOnly();
    // SDL counts subsystem starts, so this one needs exactly one SDL_QuitSubSystem: in ~SdlHaptics
    // when a device is kept, below when none is.
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Log::Info("Haptics: no haptic support (", SDL_GetError(), "); vibration is logged only");
        return LogOnly();
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* device = SDL_HapticOpen(i);
        if (!device) continue;
        // SDL plays a rumble only after SDL_HapticRumbleInit has succeeded. A device that fails
        // either test is closed and the next index is tried.
        if (SDL_HapticRumbleSupported(device) == SDL_TRUE && SDL_HapticRumbleInit(device) == 0) {
            // SDL may have no name for a device and return null, which a std::string cannot be
            // built from.
            const char* name = SDL_HapticName(i);
            Log::Info("Haptics: rumble on '", name ? name : "?", "'");
            return std::make_unique<SdlHaptics>(device, name ? name : "?");
        }
        SDL_HapticClose(device);
    }
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    Log::Info("Haptics: no haptic device; vibration is logged only");
    return LogOnly();
}

}  // namespace engine
