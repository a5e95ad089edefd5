/*
 * Plays named scale-and-fade clips on an object. Play selects a state and applies its first pose
 * at once; Update then passes unscaled frame time to Advance, which moves the clock, applies the
 * pose and raises onStateEnd when the clip's length is reached. The current clip is looked up by
 * name each time, so the state is held as a name and not as a pointer into the clips vector.
 */
#include "platform/ui/PopupAnimator.h"

#include "platform/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

namespace engine::ui {

PopupAnimator::PopupAnimator() {
    // Open pops in from 60 % with a small overshoot; Close shrinks away while fading out, well
    // inside the half second a popup waits before it is hidden.
    clips.push_back({"Open", 0.3f, 0.6f, 1.0f, 0.0f, 1.0f, Ease::OutBack});
    clips.push_back({"Close", 0.2f, 1.0f, 0.8f, 1.0f, 0.0f, Ease::InQuad});
}

const PopupClip* PopupAnimator::Find(std::string_view state) const {
    for (const PopupClip& c : clips) {
        if (c.name == state) return &c;
    }
    return nullptr;
}

bool PopupAnimator::HasState(std::string_view state) const { return Find(state) != nullptr; }

bool PopupAnimator::Play(std::string_view state) {
    if (!Find(state)) return false;
    // The base scale is taken only at the first Play. Later the local scale already contains a
    // clip's factor, so reading it again after Close ended at 0.8 would shrink the popup with
    // every replay.
    if (!baseKnown_) {
        baseScale_ = transform().localScale();
        baseKnown_ = true;
    }
    state_ = std::string(state);
    time_ = 0;
    ended_ = false;
    playFrame_ = Time::frameCount();
    Apply();
    return true;
}

const PopupClip* PopupAnimator::currentClip() const { return state_.empty() ? nullptr : Find(state_); }

float PopupAnimator::currentClipLength() const {
    const PopupClip* c = currentClip();
    return c ? c->length : 0;
}

bool PopupAnimator::isPlaying() const { return !ended_; }

AnimatorStateInfo PopupAnimator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    info.name = state_;
    if (const PopupClip* c = currentClip()) {
        info.length = c->length;
        info.normalizedTime = c->length > 0 ? std::min(1.0f, time_ / c->length) : 1.0f;
    }
    return info;
}

void PopupAnimator::Apply() {
    const PopupClip* c = currentClip();
    if (!c) return;
    float k = c->length > 0 ? Clamp01(time_ / c->length) : 1.0f;
    // Only the scale is eased. The fade uses k directly, so halfway through Close alpha is 0.5. A
    // clip of zero length goes straight to its end pose.
    float s = Lerp(c->scaleFrom, c->scaleTo, EaseValue(c->ease, k));
    transform().SetLocalScale({baseScale_.x * s, baseScale_.y * s, baseScale_.z});
    if (auto* g = GetComponent<CanvasGroup>()) g->alpha = Lerp(c->alphaFrom, c->alphaTo, k);
}

void PopupAnimator::Advance(float seconds) {
    if (ended_ || state_.empty()) return;
    const PopupClip* c = currentClip();
    if (!c) return;
    time_ += std::max(0.0f, seconds);
    Apply();
    if (time_ >= c->length) {
        // The flag is set before the event so that a listener can call Play and have its new state
        // keep running. The name is copied because that call overwrites state_.
        ended_ = true;
        std::string name = state_;
        onStateEnd.Invoke(name);
    }
}

void PopupAnimator::Awake() {
    if (!GetComponent<CanvasGroup>()) gameObject().AddComponent<CanvasGroup>();
}

void PopupAnimator::Update() {
    // A state started during this frame begins counting with the next one.
    if (Time::frameCount() == playFrame_) return;
    Advance(Time::unscaledDeltaTime());
}

}  // namespace engine::ui
