#pragma once
// AudioDevice: where sources send their sounds. Two backends:
// - MakeMixerDevice(): the sound card through SDL_mixer (one mixing channel per playing voice);
// - SilentAudioDevice: plays nothing and records what would have played (headless runs, tests,
//   and the fallback when the sound card cannot be opened).
// Game code does not call a device: it uses AudioSource (which finds the device through the
// AudioSystem). Main thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace engine {

// One playing sound on a device; 0 means nothing plays.
using VoiceId = uint64_t;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // "silent" or "mixer".
    virtual const char* backendName() const = 0;
    // Starts the clip from its beginning at volume 0..1 (looping until stopped when loop is set);
    // source names the AudioSource for the record. Returns 0 when it cannot play (error line).
    virtual VoiceId Play(const AudioClip& clip, float volume, bool loop, std::string_view source) = 0;
    // Stops the voice; a voice that already ended (or 0) is ignored.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // Once per frame: forget voices that ended by themselves.
    virtual void Update() {}
    // Holds every playing voice where it is (the game went to the background), or lets them go on.
    virtual void SetPaused(bool paused) = 0;
};

// What a silent device was asked to do.
struct AudioEvent {
    enum class Kind { Play, Stop, Volume, Pause, Resume };
    Kind kind = Kind::Play;
    VoiceId voice = 0;
    std::string clip;    // the clip's name
    std::string source;  // the AudioSource's object name
    double time = 0;     // Time::unscaledTimeAsDouble() when it happened
    float volume = 0;    // Play and Volume: the voice's volume then
    bool loop = false;   // Play: whether it loops
};

class SilentAudioDevice final : public AudioDevice {
public:
    const char* backendName() const override { return "silent"; }
    VoiceId Play(const AudioClip& clip, float volume, bool loop, std::string_view source) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPaused(bool paused) override;
    bool paused() const { return paused_; }

    // A long headless run remembers only the recent past.
    static constexpr size_t kRecordLimit = 4096;

    // What was asked, in order: everything since the last ClearRecord, or the latest
    // kRecordLimit events once there were more.
    const std::deque<AudioEvent>& record() const { return record_; }
    // Only the Play events (of one clip or source name when given).
    std::vector<AudioEvent> plays(std::string_view clipOrSource = {}) const;
    void ClearRecord() { record_.clear(); }

private:
    struct Voice {
        VoiceId id;
        std::string clip;
        std::string source;
    };
    const Voice* Find(VoiceId id) const;
    void Remember(AudioEvent event);
    std::vector<Voice> voices_;
    std::deque<AudioEvent> record_;
    VoiceId next_ = 1;
    bool paused_ = false;
};

// Opens the sound card through SDL_mixer; nullptr with an error line naming the reason when it
// cannot be opened.
std::unique_ptr<AudioDevice> MakeMixerDevice();

}  // namespace engine
