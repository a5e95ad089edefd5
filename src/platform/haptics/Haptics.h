#pragma once
// Haptics: short vibration patterns on the player's device, behind one interface so a device
// with a motor and one without behave alike for the game.
//
//     auto haptics = engine::Haptics::Open(/*headless=*/false);  // a rumble device, else a log
//     haptics->SetHapticsActive(true);
//     haptics->Haptic(engine::HapticTypes::LightImpact);
//
// - Open() uses the first haptic device SDL finds (rumble); with none, or headless, it returns
//   the log service, which writes one line per call instead of vibrating.
// - While inactive, Haptic() plays nothing (and says so nowhere: switched off is not an error).
// Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

enum class HapticTypes : uint8_t {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};

// The pattern's name ("LightImpact"), for log lines.
std::string_view HapticName(HapticTypes type);

// One pulse of a pattern: motor strength 0..1 for that many milliseconds.
struct HapticPulse {
    float strength = 0;
    uint32_t milliseconds = 0;
};
HapticPulse HapticPattern(HapticTypes type);

class Haptics {
public:
    virtual ~Haptics() = default;
    // The service for this run: SDL rumble where a device exists (never headless), else the log.
    static std::unique_ptr<Haptics> Open(bool headless);
    // The service that only logs (no device).
    static std::unique_ptr<Haptics> LogOnly();

    // Switches every later Haptic() on or off.
    virtual void SetHapticsActive(bool active) = 0;
    virtual bool hapticsActive() const = 0;
    // Plays one pattern when active; false when nothing was played (inactive, or the device refused).
    virtual bool Haptic(HapticTypes type) = 0;
    // "rumble device 'NAME'" or "no haptic device", for the log.
    virtual std::string_view description() const = 0;
};

}  // namespace engine
