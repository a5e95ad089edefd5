#pragma once
// AudioSystem: the engine system that owns the audio device. The App adds one:
//
//     engine.AddSystem(engine::AudioSystem::Open(headless ? AudioBackend::Silent : AudioBackend::Mixer));
//
// Sources find it through AudioSystem::Current(). Without one, sources keep their state (what
// plays and for how long) but nothing reaches a device. Main thread only.

#include <memory>

#include "platform/System.h"
#include "platform/audio/AudioDevice.h"

namespace engine {

enum class AudioBackend { Silent, Mixer };

class AudioSystem final : public System {
public:
    // The device pauses with the game (minimised) and resumes when it comes back.
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;
    // A system on the wanted backend; when the sound card cannot be opened, an error line and
    // the silent backend.
    static std::unique_ptr<AudioSystem> Open(AudioBackend wanted);
    // The current engine's audio system, or nullptr.
    static AudioSystem* Current();

    AudioDevice& device() { return *device_; }
    // The recording device when this system is silent, else nullptr.
    SilentAudioDevice* silent() { return dynamic_cast<SilentAudioDevice*>(device_.get()); }

    void EndFrame() override { device_->Update(); }

private:
    std::unique_ptr<AudioDevice> device_;
    int pauseListener_ = 0;
};

}  // namespace engine
