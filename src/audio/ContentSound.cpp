/*
 * Translates an object's own sound names into those of the audio player. Awake() fills _clips
 * through BuildClips(), and the play calls look a key up there before handing over to the static
 * AudioAssistant calls, so the player's mix buffer applies here too. Later changes to clips have
 * no effect until BuildClips() runs again.
 */
#include "audio/ContentSound.h"

#include <algorithm>

#include "audio/AudioAssistant.h"
#include "platform/Log.h"

namespace game {

void ContentSound::Awake() {
    BuildClips();
}

void ContentSound::BuildClips() {
    _clips.clear();
    for (const Sound& s : clips) {
        if (!_clips.emplace(s.name, s.clip).second)
            engine::Log::Error("ContentSound on '", name(), "': sound name '", s.name, "' is listed twice");
    }
}

const std::string* ContentSound::Mapped(std::string_view key) const {
    // Only mapped names play: a name the object does not list is not a sound name of the player.
    auto it = _clips.find(std::string(key));
    // Points into _clips, so it holds only until the next BuildClips().
    return it == _clips.end() ? nullptr : &it->second;
}

void ContentSound::Play(std::string_view key) const {
    if (const std::string* sound = Mapped(key)) AudioAssistant::PlaySound(*sound);
}

void ContentSound::PlayWhile(std::string_view key, std::function<bool()> condition) const {
    if (const std::string* sound = Mapped(key)) AudioAssistant::PlaySoundWhile(*sound, std::move(condition));
}

std::vector<std::string> ContentSound::GetClipNames() const {
    std::vector<std::string> names;
    for (SoundNameSource* source : GetComponents<SoundNameSource>()) {
        auto offered = source->SoundNames();
        names.insert(names.end(), offered.begin(), offered.end());
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace game
