#pragma once
// ContentSound: lets an authored object name its sounds. Each entry maps the name callers use to
// a sound name of the audio player; Play and PlayWhile go through AudioAssistant.
// Set `clips` before the object first becomes active (the map is built when it wakes).

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/Component.h"

namespace game {

// A component that can list the sound names an object offers (for authoring pickers).
class SoundNameSource {
public:
    virtual ~SoundNameSource() = default;
    virtual std::vector<std::string> SoundNames() const = 0;
};

class ContentSound : public engine::ComponentT<ContentSound> {
public:
    struct Sound {
        std::string name;  // the name callers use
        std::string clip;  // the audio player's sound name
        bool operator==(const Sound& o) const { return name == o.name; }
    };

    std::vector<Sound> clips;
    bool onlyDuringSession = true;
    std::unordered_map<std::string, std::string> _clips;

    void Awake() override;
    // Rebuilds _clips from clips; a repeated name is logged and the first one kept.
    void BuildClips();

    // The sorted, distinct sound names offered by the object's components.
    std::vector<std::string> GetClipNames() const;
    // Plays the mapped sound; a name without a mapping plays nothing.
    void Play(std::string_view name) const;
    void PlayWhile(std::string_view name, std::function<bool()> condition) const;

private:
    const std::string* Mapped(std::string_view name) const;
};

}  // namespace game
