/*
 * Ties tweens to scene objects. The transform helpers end in TransformTween, which wraps a getter
 * and setter around a checked reference, then links and tags the tween with its SceneObject;
 * single-axis moves pass through AxisMove first. TweenSystem feeds the shared default manager both
 * scaled and unscaled frame time, and the link functions build closures that can be asked later
 * whether the object still qualifies.
 */
#include "platform/tween/Tweens.h"

#include "platform/Time.h"

namespace engine {

TweenSystem::~TweenSystem() {
    // Without complete = true, teardown neither jumps values to their end nor runs OnComplete.
    TweenManager::Default().KillAll();
}

void TweenSystem::Update() {
    TweenManager::Default().Update(Time::deltaTime(), Time::unscaledDeltaTime());
}

std::function<bool()> Tweens::LinkTo(const Object& owner) {
    // A checked id, not the pointer: the owner may be gone when this runs.
    return [id = owner.id()] { return detail::Liveness::IsAlive(id); };
}

std::function<bool()> Tweens::LinkToActive(const SceneObject& owner) {
    Ref<SceneObject> ref(const_cast<SceneObject*>(&owner));
    return [ref] {
        SceneObject* o = ref.Get();
        return o && o->activeInHierarchy();
    };
}

int Tweens::Kill(const Object& target, bool complete) {
    // Tags are bare addresses, so the target is passed as const Object*, the same pointer type the
    // helpers use when tagging. An address taken through another base type might not match.
    return manager().KillTarget(static_cast<const Object*>(&target), complete);
}

namespace {

// A transform tween: reads and writes through a checked reference, linked and tagged.
template <class T, class Get, class Set>
Tween TransformTween(Transform& t, T to, float duration, Get get, Set set) {
    Ref<SceneObject> ref(&t.gameObject());
    return TweenManager::Default()
        .To<T>(
            [ref, get] {
                SceneObject* o = ref.Get();
                // The T{} only fills in for a missing object; the setter below checks the same
                // reference and then writes nothing.
                return o ? get(o->transform()) : T{};
            },
            [ref, set](const T& v) {
                if (SceneObject* o = ref.Get()) set(o->transform(), v);
            },
            to, duration)
        .SetLink(Tweens::LinkTo(t.gameObject()))
        .SetTarget(static_cast<const Object*>(&t.gameObject()));
}

// One coordinate (x = 0, y = 1) of the world or local position; the others stay where they are.
template <bool Local, int Axis>
Tween AxisMove(Transform& t, float to, float duration) {
    return TransformTween<float>(
        t, to, duration,
        [](Transform& x) {
            Vec3 p = Local ? x.localPosition() : x.position();
            return Axis == 0 ? p.x : p.y;
        },
        [](Transform& x, float v) {
            // The position is read again on each step and only one coordinate replaced, so MoveX
            // and MoveY can run together on one transform without undoing each other.
            Vec3 p = Local ? x.localPosition() : x.position();
            (Axis == 0 ? p.x : p.y) = v;
            if (Local)
                x.SetLocalPosition(p);
            else
                x.SetPosition(p);
        });
}

}  // namespace

Tween Tweens::Move(Transform& t, Vec3 to, float duration) {
    return TransformTween<Vec3>(
        t, to, duration, [](Transform& x) { return x.position(); },
        [](Transform& x, Vec3 v) { x.SetPosition(v); });
}
Tween Tweens::MoveX(Transform& t, float to, float duration) {
    return AxisMove<false, 0>(t, to, duration);
}
Tween Tweens::MoveY(Transform& t, float to, float duration) {
    return AxisMove<false, 1>(t, to, duration);
}
Tween Tweens::MoveLocal(Transform& t, Vec3 to, float duration) {
    return TransformTween<Vec3>(
        t, to, duration, [](Transform& x) { return x.localPosition(); },
        [](Transform& x, Vec3 v) { x.SetLocalPosition(v); });
}
Tween Tweens::MoveLocalX(Transform& t, float to, float duration) {
    return AxisMove<true, 0>(t, to, duration);
}
Tween Tweens::MoveLocalY(Transform& t, float to, float duration) {
    return AxisMove<true, 1>(t, to, duration);
}
Tween Tweens::Scale(Transform& t, Vec3 to, float duration) {
    return TransformTween<Vec3>(
        t, to, duration, [](Transform& x) { return x.localScale(); },
        [](Transform& x, Vec3 v) { x.SetLocalScale(v); });
}
Tween Tweens::RotateLocal(Transform& t, float toDeg, float duration) {
    // Degrees are interpolated as a plain number, with no shortest-way logic: from a reading of
    // 350, a target of 10 turns back through 180 instead of going forward by 20.
    return TransformTween<float>(
        t, toDeg, duration, [](Transform& x) { return x.localRotation(); },
        [](Transform& x, float v) { x.SetLocalRotation(v); });
}

}  // namespace engine
