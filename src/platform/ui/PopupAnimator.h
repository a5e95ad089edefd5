#pragma once
// PopupAnimator: the animation controller of a popup, with the states "Open" and "Close".
// Each state plays a clip of a known length on real time (popups often pause game time): the
// popup's object scales from scaleFrom to scaleTo through an overshoot and its canvas group
// fades from alphaFrom to alphaTo. The last state stays current, holding its end pose.
//
//     animator->Play("Open");
//     co_await WaitRealSeconds(animator->currentClipLength());
//
// onStateEnd is raised once when a state's clip reaches its end (with the state's name).
// Playing a state restarts it from the beginning. The scale is applied to the object's local
// scale, the fade to a CanvasGroup on the object (added when the animator wakes).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/tween/Easing.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {

struct PopupClip {
    std::string name;
    float length = 0.3f;  // seconds of real time
    float scaleFrom = 1, scaleTo = 1;
    float alphaFrom = 1, alphaTo = 1;
    Ease ease = Ease::OutBack;  // of the scale; the fade is linear
};

struct AnimatorStateInfo {
    std::string name;
    float length = 0;
    float normalizedTime = 0;  // 0 at the start, 1 at the end (stays 1 after)
    bool IsName(std::string_view n) const { return name == n; }
};

class PopupAnimator : public ComponentT<PopupAnimator> {
public:
    PopupAnimator();
    PopupAnimator(const PopupAnimator&) = default;

    // The clips by state name; "Open" and "Close" by default.
    std::vector<PopupClip> clips;
    UIEvent<const std::string&> onStateEnd;

    // Starts a state from its beginning; false (and nothing changes) for an unknown name.
    bool Play(std::string_view state);
    bool HasState(std::string_view state) const;
    // The current state (layer 0); empty name before anything played.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    // The clip of the current state, if any.
    const PopupClip* currentClip() const;
    float currentClipLength() const;
    bool isPlaying() const;

    // Moves the current state on by seconds (Update does it with real time).
    void Advance(float seconds);

    void Awake() override;
    void Update() override;

private:
    const PopupClip* Find(std::string_view state) const;
    void Apply();
    std::string state_;
    float time_ = 0;
    bool ended_ = true;
    int64_t playFrame_ = -1;
    Vec3 baseScale_{1, 1, 1};
    bool baseKnown_ = false;
};

}  // namespace engine::ui
