/*
 * Owns the device that sources reach through Current() and pauses it together with the app.
 * device_ is never null after construction, because a null argument becomes a silent device.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/AppEvents.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    if (!device_) device_ = std::make_unique<SilentAudioDevice>();
    // Takes over a pause that began before this system existed.
    if (AppEvents::IsPaused()) device_->SetPaused(true);
    pauseListener_ = AppEvents::AddPauseListener([this](bool paused) { device_->SetPaused(paused); });
}

// The listener captures this, so it must not outlive the system.
AudioSystem::~AudioSystem() { AppEvents::RemoveListener(pauseListener_); }

std::unique_ptr<AudioSystem> AudioSystem::Open(AudioBackend wanted) {
    if (wanted == AudioBackend::Mixer) {
        if (auto mixer = MakeMixerDevice()) return std::make_unique<AudioSystem>(std::move(mixer));
        Log::Error("Audio: no sound device; the game runs silent");
    }
    return std::make_unique<AudioSystem>(std::make_unique<SilentAudioDevice>());
}

AudioSystem* AudioSystem::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetSystem<AudioSystem>() : nullptr;
}

}  // namespace engine
