/*
 * Samples keyframe curves and writes the results into the transforms of an object and its
 * children. Play resets the states, resolves the chosen clip's paths through Bind and poses the
 * first frame; Update then advances the time and calls Apply, which evaluates each bound curve.
 * The component holds a single set of bindings, and bound_ names the state they were made for, so
 * Apply binds again when handed another one.
 */
#include "platform/anim/ClipAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/Time.h"
#include "platform/scene/SceneObject.h"

namespace engine {

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // Here t lies between the first and last key times, so the search finds neither end and hi - 1
    // is valid. With keys (0, 0), (0.25, 30), (0.5, 0) and t = 0.3, f is 0.2 and the result 24.
    auto hi = std::upper_bound(keys.begin(), keys.end(), t,
                               [](float v, const AnimationKey& k) { return v < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float f = span > 0 ? (t - lo->time) / span : 1;
    return lo->value + (hi->value - lo->value) * f;
}

void ClipAnimation::AddClip(std::shared_ptr<const AnimationClip> clip, std::string name) {
    if (!clip) return;
    if (State* s = GetState(name)) {
        s->clip = std::move(clip);
        s->time = 0;
        s->playing = false;
        // The bindings point at curves inside the replaced clip, which may now be freed, so they
        // must not pass as current.
        if (bound_ == name) bound_.clear();
        return;
    }
    states_.push_back({std::move(name), std::move(clip)});
}

ClipAnimation::State* ClipAnimation::GetState(std::string_view name) {
    for (State& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

const ClipAnimation::State* ClipAnimation::GetState(std::string_view name) const {
    return const_cast<ClipAnimation*>(this)->GetState(name);
}

bool ClipAnimation::Play(std::string_view name) {
    State* target = GetState(name);
    if (!target) return false;
    for (State& s : states_) {
        s.playing = false;
        s.time = 0;
    }
    target->playing = true;
    Bind(*target);
    Apply(*target);
    return true;
}

void ClipAnimation::Stop(std::string_view name) {
    if (State* s = GetState(name)) {
        s->playing = false;
        s->time = 0;
    }
}

void ClipAnimation::Stop() {
    for (State& s : states_) {
        s.playing = false;
        s.time = 0;
    }
}

void ClipAnimation::SetTime(std::string_view name, float time) {
    State* s = GetState(name);
    if (!s) return;
    s->time = std::max(0.0f, time);
    // A stopped state only stores the time, and Play sets it back to 0.
    if (s->playing) Apply(*s);
}

bool ClipAnimation::IsPlaying(std::string_view name) const {
    const State* s = GetState(name);
    return s && s->playing;
}

bool ClipAnimation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const State& s) { return s.playing; });
}

std::vector<std::string> ClipAnimation::AnimationNames() const {
    std::vector<std::string> names;
    for (const State& s : states_) names.push_back(s.name);
    return names;
}

void ClipAnimation::Bind(State& s) {
    bindings_.clear();
    bound_ = s.name;
    for (const AnimationCurve& c : s.clip->curves) {
        // A path that finds no child is left out, and the clip's other curves still play.
        Transform* t = c.path.empty() ? &transform() : transform().Find(c.path);
        if (t) bindings_.push_back({Ref<SceneObject>(&t->gameObject()), &c});
    }
}

void ClipAnimation::Apply(const State& s) {
    // A copied component starts with no bindings, so a state copied while playing is bound to the
    // copy's own objects here.
    if (bound_ != s.name) Bind(*GetState(s.name));
    float len = s.length();
    float t = s.time;
    // With a length of 0.5 and a time of 1.3, a looping clip is sampled at 0.3 and any other at
    // 0.5.
    if (len > 0) t = s.clip->loop ? std::fmod(t, len) : std::min(t, len);
    for (const Binding& b : bindings_) {
        SceneObject* o = b.target.Get();
        if (!o) continue;
        Transform& tr = o->transform();
        float v = b.curve->Evaluate(t);
        // Read again for every binding, so a Y curve keeps the X that an earlier curve has just
        // set on the same object.
        Vec3 p = tr.localPosition();
        Vec3 sc = tr.localScale();
        switch (b.curve->property) {
            case AnimatedProperty::PositionX:
                tr.SetLocalPosition({v, p.y, p.z});
                break;
            case AnimatedProperty::PositionY:
                tr.SetLocalPosition({p.x, v, p.z});
                break;
            case AnimatedProperty::Rotation:
                tr.SetLocalRotation(v);
                break;
            case AnimatedProperty::ScaleX:
                tr.SetLocalScale({v, sc.y, sc.z});
                break;
            case AnimatedProperty::ScaleY:
                tr.SetLocalScale({sc.x, v, sc.z});
                break;
        }
    }
}

void ClipAnimation::Update() {
    float dt = Time::deltaTime();
    for (State& s : states_) {
        if (!s.playing) continue;
        s.time += dt * s.speed;
        Apply(s);
        // Checked after Apply, so a step from 0.48 to 0.51 in a 0.5 second clip still poses the
        // frame at 0.5. The rewind changes only the stored time; the objects keep that pose.
        if (!s.clip->loop && s.time >= s.length()) {
            s.playing = false;
            s.time = 0;
        }
    }
}

}  // namespace engine
