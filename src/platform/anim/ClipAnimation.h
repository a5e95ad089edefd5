#pragma once
// Clip-based animation of an object's transforms, for small authored movements (a chest that
// bounces, a sign that swings). Skeletons have their own runtime (platform/skeleton).
//
//     auto clip = std::make_shared<AnimationClip>();
//     clip->name = "Bounce"; clip->length = 0.5f; clip->loop = true;
//     clip->curves.push_back({"Lid", AnimatedProperty::Rotation, {{0, 0}, {0.25f, 30}, {0.5f, 0}}});
//     player->AddClip(clip, clip->name);
//     player->Play("Bounce");
//
// - A state per added clip: its time (seconds since it started; it keeps counting across loops),
//   speed, and whether it plays. Play(name) starts one state from time 0 and stops the others.
// - Each Update advances playing states by game time × speed and poses the objects; a clip that
//   does not loop poses its last frame and stops at its length.
// - Curves address objects by a child path below the player's object ("" for the object itself),
//   resolved when the clip starts. Keys are linear between points and hold before and after.
// Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine {

// A component that can list the animation names its object offers (for authoring pickers).
class AnimationNameSource {
public:
    virtual ~AnimationNameSource() = default;
    virtual std::vector<std::string> AnimationNames() const = 0;
};

enum class AnimatedProperty { PositionX, PositionY, Rotation, ScaleX, ScaleY };

struct AnimationKey {
    float time = 0;
    float value = 0;
};

struct AnimationCurve {
    std::string path;  // child path below the animated object; "" for the object itself
    AnimatedProperty property = AnimatedProperty::PositionX;
    std::vector<AnimationKey> keys;  // by ascending time
    float Evaluate(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 0;
    bool loop = false;
    std::vector<AnimationCurve> curves;
};

class ClipAnimation : public ComponentT<ClipAnimation>, public AnimationNameSource {
public:
    struct State {
        std::string name;
        std::shared_ptr<const AnimationClip> clip;
        float time = 0;
        float speed = 1;
        bool playing = false;
        float length() const { return clip ? clip->length : 0; }
    };

    ClipAnimation() = default;
    // A copy has the same states; it binds to its own objects when a clip starts.
    ClipAnimation(const ClipAnimation& other)
        : ComponentT<ClipAnimation>(other), AnimationNameSource(other), states_(other.states_) {}

    // Adds the clip under name, replacing a state of that name; ignored for a null clip.
    void AddClip(std::shared_ptr<const AnimationClip> clip, std::string name);
    State* GetState(std::string_view name);
    const State* GetState(std::string_view name) const;
    size_t stateCount() const { return states_.size(); }

    // Starts the state from time 0 and stops every other; false for an unknown name.
    bool Play(std::string_view name);
    // Stops the state and rewinds it.
    void Stop(std::string_view name);
    void Stop();
    // Moves a state to that time and poses the objects at once when it plays.
    void SetTime(std::string_view name, float time);
    bool IsPlaying(std::string_view name) const;
    bool isPlaying() const;

    std::vector<std::string> AnimationNames() const override;
    void Update() override;

private:
    struct Binding {
        Ref<SceneObject> target;
        const AnimationCurve* curve;
    };
    void Bind(State& s);
    void Apply(const State& s);
    std::vector<State> states_;
    std::vector<Binding> bindings_;  // of the state that plays
    std::string bound_;
};

}  // namespace engine
