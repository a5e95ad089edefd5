#pragma once
// ContentAnimation: lets an authored object name its animations. Each entry maps a name to a
// clip of the object's own ClipAnimation player (added to the player under the clip's own
// name); play, stop, finish the current loop at its start, or wait until a clip is done.
// Set `clips` before the object first becomes active (the player is taken when it wakes).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Routine.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace game {

class ContentAnimation : public engine::ComponentT<ContentAnimation> {
public:
    struct Clip {
        std::string name;
        std::shared_ptr<const engine::AnimationClip> clip;
        bool operator==(const Clip& o) const { return name == o.name; }
    };

    std::vector<Clip> clips;
    // Keeps the current clip playing while the game's time scale is 0.
    bool ignoreTimeScale = false;
    std::optional<std::string> current_clip;
    engine::Ref<engine::ClipAnimation> anim;
    std::unordered_map<std::string, std::shared_ptr<const engine::AnimationClip>> _clips;

    // The first entry of that name, or null.
    const Clip* Item(std::string_view name) const;
    // Maps the entries with a clip (a repeated name is logged, the first kept) and adds the
    // clips to the player.
    void PutAnimations();
    // The sorted, distinct animation names offered by the object's components.
    std::vector<std::string> GetClipNames() const;

    void Play(std::string_view name);
    // Plays like Play; the wait lasts while that clip plays (over at once for an unmapped name or
    // without a player).
    engine::Wait PlayAndWait(std::string_view name);
    void Stop(std::string_view name);
    // Stops the current clip.
    void Stop();
    // Lets a looping clip run on to the start of its cycle, then stops it.
    void Complete(std::string_view name);
    // Waits until no animation of the player plays, then plays name.
    void CompleteAndPlay(std::string_view name);
    bool IsPlaying(std::string_view name) const;
    bool IsPlaying() const;

    void Awake() override;
    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override { remap.Remap(anim); }

private:
    const engine::AnimationClip* Mapped(std::string_view name) const;
    engine::Routine CompleteRoutine(std::string name);
    engine::Routine CompleteAndPlayRoutine(std::string name);
};

}  // namespace game
