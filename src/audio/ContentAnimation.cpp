/*
 * Plays an object's animations under names of its own. Awake() takes the ClipAnimation player
 * before PutAnimations() builds _clips from the clips list, because the clips are added to that
 * player. The calls that take a key translate it with Mapped() and address the player by the
 * clip's own name. current_clip keeps the caller's key, which Update() and the Stop() without a
 * name map again. Complete() and CompleteAndPlay() run as routines over several frames, so they
 * look things up afresh after a wait.
 */
#include "audio/ContentAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/scene/SceneObject.h"

namespace game {

using engine::AnimationClip;
using engine::ClipAnimation;

void ContentAnimation::Awake() {
    anim = GetComponent<ClipAnimation>();
    PutAnimations();
}

const ContentAnimation::Clip* ContentAnimation::Item(std::string_view name) const {
    for (const Clip& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

void ContentAnimation::PutAnimations() {
    // A second call rebuilds the map, but does not take clips added earlier out of the player.
    _clips.clear();
    for (const Clip& c : clips) {
        if (!c.clip) continue;
        if (!_clips.emplace(c.name, c.clip).second)
            engine::Log::Error("ContentAnimation on '", name(), "': animation name '", c.name,
                               "' is listed twice");
    }
    if (ClipAnimation* player = anim.Get())
        for (const auto& [key, clip] : _clips) player->AddClip(clip, clip->name);
}

const AnimationClip* ContentAnimation::Mapped(std::string_view key) const {
    auto it = _clips.find(std::string(key));
    // The clip is held by _clips and may go with the next PutAnimations(), so the pointer is not
    // to be kept across frames.
    return it == _clips.end() ? nullptr : it->second.get();
}

void ContentAnimation::Play(std::string_view key) {
    const AnimationClip* clip = Mapped(key);
    if (!clip) return;
    current_clip = std::string(key);
    if (ClipAnimation* player = anim.Get()) player->Play(clip->name);
}

engine::Wait ContentAnimation::PlayAndWait(std::string_view key) {
    const AnimationClip* clip = Mapped(key);
    if (!anim || !clip) return engine::WaitWhile([] { return false; });
    Play(key);
    // Reads the player again each frame: the wait is over once the player is gone.
    return engine::WaitWhile([player = anim, clipName = clip->name] {
        const ClipAnimation* p = player.Get();
        return p && p->IsPlaying(clipName);
    });
}

void ContentAnimation::Stop(std::string_view key) {
    if (const AnimationClip* clip = Mapped(key))
        if (ClipAnimation* player = anim.Get()) player->Stop(clip->name);
    current_clip.reset();
}

void ContentAnimation::Stop() {
    // current_clip is the caller's name: stop the clip it maps to.
    if (current_clip) {
        if (const AnimationClip* clip = Mapped(*current_clip))
            if (ClipAnimation* player = anim.Get()) player->Stop(clip->name);
    }
    current_clip.reset();
}

void ContentAnimation::Complete(std::string_view key) {
    if (!Mapped(key) || !anim || !isActiveAndEnabled()) return;
    // The routine outlives this call, so it gets its own copy of the text behind the string_view.
    StartRoutine(CompleteRoutine(std::string(key)));
}

engine::Routine ContentAnimation::CompleteRoutine(std::string key) {
    for (;;) {
        const AnimationClip* clip = Mapped(key);
        ClipAnimation* player = anim.Get();
        const ClipAnimation::State* state = player && clip ? player->GetState(clip->name) : nullptr;
        if (!state) co_return;
        float length = state->length();
        // A length of 0 would make fmod give NaN, and as NaN <= 0.1f is false the loop would go
        // on; using 0 ends it at once.
        float inCycle = length > 0 ? std::fmod(state->time, length) : 0;
        // With a length of 1.2 s, a time of 3.0 is 0.6 into its cycle and waits on; 3.65 is 0.05
        // in and counts as the start. A clip that has only just begun, at 0.05, counts too.
        if (inCycle <= 0.1f) break;
        co_await engine::NextFrame();
    }
    // Pose the start of the cycle for one frame, then stop there.
    if (const AnimationClip* clip = Mapped(key))
        if (ClipAnimation* player = anim.Get()) player->SetTime(clip->name, 0);
    co_await engine::NextFrame();
    // The player stepped on by a frame meanwhile: stop on the start pose, not one frame past it.
    const AnimationClip* clip = Mapped(key);
    if (ClipAnimation* player = anim.Get(); player && clip) {
        player->SetTime(clip->name, 0);
        player->Stop(clip->name);
    }
    current_clip.reset();
}

void ContentAnimation::CompleteAndPlay(std::string_view key) {
    if (!Mapped(key) || !anim || !isActiveAndEnabled()) return;
    StartRoutine(CompleteAndPlayRoutine(std::string(key)));
}

// Waits for every animation of the player, not only for key. A looping clip does not end by
// itself, so something such as Complete() has to end it first.
engine::Routine ContentAnimation::CompleteAndPlayRoutine(std::string key) {
    while (anim && anim->isPlaying()) co_await engine::NextFrame();
    Play(key);
}

bool ContentAnimation::IsPlaying(std::string_view key) const {
    const AnimationClip* clip = Mapped(key);
    const ClipAnimation* player = anim.Get();
    return clip && player && player->IsPlaying(clip->name);
}

bool ContentAnimation::IsPlaying() const {
    const ClipAnimation* player = anim.Get();
    return player && player->isPlaying();
}

void ContentAnimation::Update() {
    if (!ignoreTimeScale || engine::Time::timeScale() != 0 || !current_clip || !IsPlaying()) return;
    const AnimationClip* clip = Mapped(*current_clip);
    ClipAnimation* player = anim.Get();
    if (!clip || !player) return;
    // Moves the clip on by real time: from 0.40 a frame of 0.02 s takes it to 0.42. This is done
    // only at a time scale of exactly 0; at 0.5, say, the method has already returned.
    if (const ClipAnimation::State* s = player->GetState(clip->name))
        player->SetTime(clip->name, s->time + engine::Time::unscaledDeltaTime());
}

std::vector<std::string> ContentAnimation::GetClipNames() const {
    std::vector<std::string> names;
    for (engine::AnimationNameSource* source : GetComponents<engine::AnimationNameSource>()) {
        auto offered = source->AnimationNames();
        names.insert(names.end(), offered.begin(), offered.end());
    }
    std::sort(names.begin(), names.end());
    // unique() drops only equal neighbours, hence the sort before it.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace game
