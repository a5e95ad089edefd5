/*
 * Gives every haptic type a log name and a fixed pulse, and supplies the service used when nothing
 * can vibrate. That service follows the same on/off and result rules as the SDL one but writes the
 * pulse to the log. Both services read these two tables, so a type keeps its strength and length
 * on either.
 */
#include "platform/haptics/Haptics.h"

#include "platform/Log.h"

namespace engine {

std::string_view HapticName(HapticTypes type) {
    switch (type) {
        case HapticTypes::Selection: return "Selection";
        case HapticTypes::Success: return "Success";
        case HapticTypes::Warning: return "Warning";
        case HapticTypes::Failure: return "Failure";
        case HapticTypes::LightImpact: return "LightImpact";
        case HapticTypes::MediumImpact: return "MediumImpact";
        case HapticTypes::HeavyImpact: return "HeavyImpact";
        case HapticTypes::RigidImpact: return "RigidImpact";
        case HapticTypes::SoftImpact: return "SoftImpact";
    }
    return "Unknown";
}

// Strength and length are chosen separately: RigidImpact is full strength for 20 ms, SoftImpact
// 0.4 for 50 ms. A value outside the enum gets the default pulse, strength 0 for 0 ms.
HapticPulse HapticPattern(HapticTypes type) {
    switch (type) {
        case HapticTypes::Selection: return {0.25f, 15};
        case HapticTypes::Success: return {0.5f, 60};
        case HapticTypes::Warning: return {0.7f, 90};
        case HapticTypes::Failure: return {0.9f, 120};
        case HapticTypes::LightImpact: return {0.3f, 25};
        case HapticTypes::MediumImpact: return {0.55f, 35};
        case HapticTypes::HeavyImpact: return {0.85f, 45};
        case HapticTypes::RigidImpact: return {1.0f, 20};
        case HapticTypes::SoftImpact: return {0.4f, 50};
    }
    return {};
}

namespace {

class LogHaptics final : public Haptics {
public:
    void SetHapticsActive(bool active) override {
        active_ = active;
        Log::Info("Haptics ", active ? "on" : "off", " (no haptic device)");
    }
    bool hapticsActive() const override { return active_; }
    bool Haptic(HapticTypes type) override {
        if (!active_) return false;
        HapticPulse p = HapticPattern(type);
        Log::Info("Haptic ", HapticName(type), ": ", p.milliseconds, " ms at ", p.strength, " (no haptic device)");
        // True here means the pulse was logged, so callers see the same result as with a motor.
        return true;
    }
    std::string_view description() const override { return "no haptic device"; }

private:
    bool active_ = false;
};

}  // namespace

std::unique_ptr<Haptics> Haptics::LogOnly() {
    return std::make_unique<LogHaptics>();
}

}  // namespace engine
