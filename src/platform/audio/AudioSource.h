#pragma once
// AudioSource: a component that plays clips on the audio device.
//
// - Play() starts the source's clip from the beginning (looping when loop is set), replacing what
//   Play() started before; PlayOneShot(clip) mixes a clip in without touching that.
// - isPlaying() is true while anything the source started still sounds, judged by the clip
//   lengths on the engine's real-time clock (Time::unscaledTime: sounds go on at time scale 0),
//   so it reads the same on every backend.
// - volume applies at once to everything the source is playing. Changing the clip stops Play()'s
//   sound, as a source holds one clip.
// - Disabling the component or its object, or destroying it, stops its sounds.
// - Copies take the settings (clip, volume, loop, playOnAwake), never the sounds.
// Main thread only.

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/scene/Component.h"

namespace engine {

class AudioSource : public ComponentT<AudioSource> {
public:
    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    const AudioClip* clip() const { return clip_; }
    void SetClip(const AudioClip* clip);
    float volume() const { return volume_; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    bool loop() const { return loop_; }
    // Takes effect at the next Play().
    void SetLoop(bool loop) { loop_ = loop; }
    // Whether the source plays its clip when it is enabled.
    bool playOnAwake() const { return playOnAwake_; }
    void SetPlayOnAwake(bool on) { playOnAwake_ = on; }

    // Starts the clip (nothing without one, or while the source is not active and enabled).
    void Play();
    // Mixes the clip in once at volume × volumeScale; nothing for a null clip.
    void PlayOneShot(const AudioClip* clip, float volumeScale = 1);
    // Stops everything the source plays.
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip started by Play() (within the current loop), 0 when it is not playing.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Voice {
        VoiceId id = 0;
        double start = 0;
        double end = 0;  // infinity for a loop
        float scale = 1;
        bool main = false;
    };
    void Begin(const AudioClip& clip, float scale, bool loop, bool main);
    void StopVoice(const Voice& v);
    void Prune();
    const Voice* MainVoice() const;

    const AudioClip* clip_ = nullptr;
    float volume_ = 1;
    bool loop_ = false;
    bool playOnAwake_ = false;
    std::vector<Voice> voices_;
};

}  // namespace engine
