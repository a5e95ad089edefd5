/*
 * Stands in for a sound card by handing out voice ids and writing each request into a bounded
 * record. Events after Play carry only a voice id, so voices_ supplies the clip and source names
 * for them.
 */
#include <utility>

#include "platform/Time.h"
#include "platform/audio/AudioDevice.h"

namespace engine {

VoiceId SilentAudioDevice::Play(const AudioClip& clip, float volume, bool loop, std::string_view source) {
    VoiceId id = next_++;
    // Nothing ends by itself here: a voice stays until Stop or the trim below. At 4097 entries the
    // oldest 2048 go, leaving 2049, and requests for those are then ignored like any unknown id.
    voices_.push_back({id, clip.name(), std::string(source)});
    Remember({AudioEvent::Kind::Play, id, clip.name(), std::string(source), Time::unscaledTimeAsDouble(),
              volume, loop});
    // Voices are kept only to name them in later events; a long run must not grow without end.
    if (voices_.size() > 4096) voices_.erase(voices_.begin(), voices_.begin() + 2048);
    return id;
}

void SilentAudioDevice::Remember(AudioEvent event) {
    // A ring of the latest events: the oldest one makes room.
    if (record_.size() >= kRecordLimit) record_.pop_front();
    record_.push_back(std::move(event));
}

const SilentAudioDevice::Voice* SilentAudioDevice::Find(VoiceId id) const {
    // Newest first, as ids are appended in rising order and recent voices sit at the back.
    for (auto it = voices_.rbegin(); it != voices_.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

void SilentAudioDevice::Stop(VoiceId voice) {
    const Voice* v = Find(voice);
    if (!v) return;
    // Recorded before the erase, since v points into voices_.
    Remember({AudioEvent::Kind::Stop, voice, v->clip, v->source, Time::unscaledTimeAsDouble(), 0, false});
    voices_.erase(voices_.begin() + (v - voices_.data()));
}

void SilentAudioDevice::SetVolume(VoiceId voice, float volume) {
    const Voice* v = Find(voice);
    if (!v) return;
    Remember(
        {AudioEvent::Kind::Volume, voice, v->clip, v->source, Time::unscaledTimeAsDouble(), volume, false});
}

void SilentAudioDevice::SetPaused(bool paused) {
    // Repeating the current state adds no event.
    if (paused_ == paused) return;
    paused_ = paused;
    Remember({paused ? AudioEvent::Kind::Pause : AudioEvent::Kind::Resume, 0, {}, {}, Time::unscaledTimeAsDouble(), 0,
              false});
}

std::vector<AudioEvent> SilentAudioDevice::plays(std::string_view clipOrSource) const {
    std::vector<AudioEvent> out;
    for (const auto& e : record_)
        if (e.kind == AudioEvent::Kind::Play &&
            (clipOrSource.empty() || e.clip == clipOrSource || e.source == clipOrSource))
            out.push_back(e);
    return out;
}

}  // namespace engine
