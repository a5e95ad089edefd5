/*
 * Plays clips on the current audio device and keeps its own list of voices with start and end
 * times, so what is playing is judged by the clock and not by asking the device. Play and
 * PlayOneShot both go through Begin; at most one voice is marked main, the one Play started.
 * Without a device the voices are still tracked, with id 0.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/audio/AudioSystem.h"

namespace engine {

namespace {

AudioDevice* Device() {
    if (AudioSystem* s = AudioSystem::Current()) return &s->device();
    // Static, so the error is logged once per run and not on every sound.
    static bool told = false;
    if (!told) {
        told = true;
        Log::Error("Audio: the engine has no AudioSystem; sounds are silent");
    }
    return nullptr;
}

double Now() {
    return Time::unscaledTimeAsDouble();
}

}  // namespace

// voices_ starts empty: with shared voice ids, destroying the copy would stop the original's
// sounds.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentT<AudioSource>(other),
      clip_(other.clip_),
      volume_(other.volume_),
      loop_(other.loop_),
      playOnAwake_(other.playOnAwake_) {}

AudioSource::~AudioSource() {
    Stop();
}

void AudioSource::SetClip(const AudioClip* clip) {
    if (clip == clip_) return;
    if (const Voice* v = MainVoice()) {
        // Copied before the erase, which invalidates the pointer into voices_.
        Voice copy = *v;
        voices_.erase(voices_.begin() + (v - voices_.data()));
        StopVoice(copy);
    }
    clip_ = clip;
}

void AudioSource::SetVolume(float volume) {
    // std::clamp passes NaN through, so NaN is turned into 0 first.
    volume = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
    if (volume == volume_) return;
    volume_ = volume;
    Prune();
    if (voices_.empty()) return;
    AudioDevice* device = Device();
    if (!device) return;
    for (const Voice& v : voices_)
        if (v.id) device->SetVolume(v.id, volume_ * v.scale);
}

void AudioSource::Play() {
    if (!clip_ || !isActiveAndEnabled()) return;
    Prune();
    if (const Voice* v = MainVoice()) {
        Voice copy = *v;
        voices_.erase(voices_.begin() + (v - voices_.data()));
        StopVoice(copy);
    }
    Begin(*clip_, 1, loop_, true);
}

void AudioSource::PlayOneShot(const AudioClip* clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) return;
    Prune();
    Begin(*clip, std::clamp(volumeScale, 0.0f, 1.0f), false, false);
}

void AudioSource::Begin(const AudioClip& clip, float scale, bool loop, bool main) {
    Voice v;
    AudioDevice* device = Device();
    if (device) v.id = device->Play(clip, volume_ * scale, loop, name());
    v.start = Now();
    // The end is exclusive: a 2 s clip started at 10 counts as over at 12. Infinity keeps a loop
    // from ever being pruned.
    v.end = loop ? std::numeric_limits<double>::infinity() : v.start + clip.length();
    v.scale = scale;
    v.main = main;
    voices_.push_back(v);
}

void AudioSource::StopVoice(const Voice& v) {
    if (!v.id || !(Now() < v.end)) return;  // ended by itself: nothing to stop
    if (AudioDevice* device = Device()) device->Stop(v.id);
}

void AudioSource::Stop() {
    if (voices_.empty()) return;
    // The list is emptied before the device is called, so the source already reads as not playing.
    auto voices = std::move(voices_);
    voices_.clear();
    for (const Voice& v : voices) StopVoice(v);
}

void AudioSource::Prune() {
    double now = Now();
    std::erase_if(voices_, [now](const Voice& v) { return !(now < v.end); });
}

bool AudioSource::isPlaying() const {
    double now = Now();
    return std::any_of(voices_.begin(), voices_.end(), [now](const Voice& v) { return now < v.end; });
}

// The pointer is good only until voices_ changes.
const AudioSource::Voice* AudioSource::MainVoice() const {
    for (const Voice& v : voices_)
        if (v.main) return &v;
    return nullptr;
}

float AudioSource::time() const {
    const Voice* v = MainVoice();
    double now = Now();
    if (!v || !clip_ || !(now < v->end)) return 0;
    // fmod gives the place within the current loop: 5 s after the start of a 2 s clip it is 1.
    double t = now - v->start;
    double len = clip_->length();
    return static_cast<float>(len > 0 ? std::fmod(t, len) : 0.0);
}

void AudioSource::OnEnable() {
    if (playOnAwake_) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
