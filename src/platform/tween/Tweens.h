#pragma once
// Tweens on scene objects, played by the engine-wide TweenManager::Default(). Add the system
// once to the Engine:  eng.AddSystem(std::make_unique<engine::TweenSystem>());
// It advances every tween once per frame (after the components' Update) by the frame's game time
// (Time::deltaTime) and real time (Time::unscaledDeltaTime, for SetUpdate(true) tweens).
//
// Every helper is linked to its object: once the object is destroyed the tween dies silently
// (no more values, no OnComplete). Deactivating (pooling) an object does not stop its tweens:
// call Tweens::Kill(object) when recycling it. Each helper tags the tween with its object so
// Tweens::Kill(object or transform) stops them all.
//
//     Tweens::Move(transform, {3, 0, 0}, 0.5f).SetEase(Ease::OutQuad).OnComplete([] { ... });
//     Tweens::Scale(transform, 1.2f, 0.3f).SetLoops(2, LoopType::Yoyo);
//
// Fades and other tweens of your own components (sprites, images, text, canvas groups) go through
// Tweens::To with the component as the owner, a getter and a setter:
//
//     Tween Fade(Image& img, float to, float duration) {
//         return Tweens::To<float>(img, [&img] { return img.color().a; },
//                                  [&img](float a) { img.SetColor(img.color().WithAlpha(a)); },
//                                  to, duration);
//     }
//
// The owner link guards the captured reference: the setter never runs after the owner is gone.

#include <functional>

#include "platform/Math.h"
#include "platform/System.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenManager.h"

namespace engine {

class TweenSystem : public System {
public:
    // Kills what is left on the default manager: tweens never outlive their engine.
    ~TweenSystem() override;
    void Update() override;
};

class Tweens {
public:
    static TweenManager& manager() { return TweenManager::Default(); }

    // World position / local position / single axes.
    static Tween Move(Transform& t, Vec3 to, float duration);
    static Tween MoveX(Transform& t, float to, float duration);
    static Tween MoveY(Transform& t, float to, float duration);
    static Tween MoveLocal(Transform& t, Vec3 to, float duration);
    static Tween MoveLocalX(Transform& t, float to, float duration);
    static Tween MoveLocalY(Transform& t, float to, float duration);
    // Local scale (uniform or per axis) and local rotation in degrees.
    static Tween Scale(Transform& t, Vec3 to, float duration);
    static Tween Scale(Transform& t, float to, float duration) {
        return Scale(t, Vec3{to, to, to}, duration);
    }
    static Tween RotateLocal(Transform& t, float toDeg, float duration);

    // A tween of any value of an object, from the getter's value when it starts.
    template <Tweenable T>
    static Tween To(const Object& owner, std::function<T()> getter, std::function<void(const T&)> setter,
                    T to, float duration) {
        return manager()
            .To<T>(std::move(getter), std::move(setter), to, duration)
            .SetLink(LinkTo(owner))
            .SetTarget(static_cast<const Object*>(&owner));
    }
    // A plain value tween (from, to); pass an owner to tie it to an object.
    template <Tweenable T>
    static Tween Value(T from, T to, float duration, std::function<void(const T&)> setter) {
        return manager().FromTo<T>(from, to, duration, std::move(setter));
    }
    template <Tweenable T>
    static Tween Value(const Object& owner, T from, T to, float duration,
                       std::function<void(const T&)> setter) {
        return manager()
            .FromTo<T>(from, to, duration, std::move(setter))
            .SetLink(LinkTo(owner))
            .SetTarget(static_cast<const Object*>(&owner));
    }
    static Sequence NewSequence() { return manager().NewSequence(); }
    // Waits, then calls back (game time; SetUpdate(true) for real time).
    static Tween DelayedCall(float seconds, std::function<void()> callback) {
        return manager().Delay(seconds).OnComplete(std::move(callback));
    }

    // True while the object lives (not destroyed).
    static std::function<bool()> LinkTo(const Object& owner);
    // True while the object lives and is active in the hierarchy: the tween dies when it is
    // deactivated or pooled.
    static std::function<bool()> LinkToActive(const SceneObject& owner);

    // Kills every tween tagged with the object (helpers on a transform tag its SceneObject).
    static int Kill(const Object& target, bool complete = false);
    static int Kill(const Transform& t, bool complete = false) { return Kill(t.gameObject(), complete); }
};

}  // namespace engine
