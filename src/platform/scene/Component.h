#pragma once
// Component: behaviour attached to a SceneObject (which owns it).
//
// Lifecycle, all on the main thread, in this order for one component:
//   Awake      once, when the object is first active in the hierarchy (even if the component is
//              disabled); for a component added to an active object, inside AddComponent.
//   OnEnable   each time it becomes enabled while its object is active in the hierarchy.
//   Start      once, before its first Update (at the start of the next Update phase).
//   Update     every frame while enabled and active;  LateUpdate after all Updates and routines.
//   OnDisable  each time it stops being enabled-and-active (disable, deactivate, Destroy, pool).
//   OnDestroy  once, at the end of the frame in which it (or its object) was destroyed, if it
//              had awoken.
// Objects outside a loaded scene (templates, pooled copies, scenes still being built) get no
// callbacks. An exception thrown by a callback is logged as an error and does not stop the frame.
//
// Copies: derive through ComponentT<Derived> so Instantiate can copy the component with its copy
// constructor; the base part of a copy starts fresh (no owner, not awoken, no routines; the
// enabled flag is copied). Override RemapRefs to redirect Ref fields into the copied tree.

#include <memory>
#include <string>
#include <vector>

#include "platform/Routine.h"
#include "platform/scene/Object.h"
#include "platform/scene/Ref.h"

namespace engine {

class SceneObject;
class Transform;
class Collider2D;   // defined by the physics layer
class Collision2D;  // defined by the physics layer
class RefRemap;

namespace detail {
struct Lifecycle;
class RoutineScheduler;
class World;
}  // namespace detail

class Component : public Object {
public:
    ~Component() override;

    // The object this component is attached to (always set once added).
    SceneObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    // The owner's name.
    const std::string& name() const override;
    void SetName(std::string name) override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, its object active in the hierarchy, and not destroyed (OnEnable was delivered).
    bool isActiveAndEnabled() const { return live_; }

    // ---- callbacks (called by the engine; do not call them yourself) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions note that the type has no such step, so the frame loop skips it after.
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics contacts, delivered after the physics step.
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnCollisionEnter2D(Collision2D& /*collision*/) {}
    // Pool notices, sent to every component of a copy when its pool has sendNotices on.
    virtual void OnPoolSpawn() {}
    virtual void OnPoolDespawn() {}

    // ---- copying ----
    // A new component of the same type and settings, not attached (ComponentT implements it).
    virtual std::unique_ptr<Component> Clone() const = 0;
    // After Instantiate: point Ref fields that referred into the source tree at the copy.
    virtual void RemapRefs(const RefRemap& /*remap*/) {}

    // ---- look-ups (see SceneObject for the rules) ----
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T, class... Args>
    T* AddComponent(Args&&... args) const;

    // ---- routines ----
    // Starts a routine owned by this component (runs it to its first suspension now). Refused
    // with an error line (empty handle) when the component is not active and enabled.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsRoutineRunning(RoutineHandle handle) const;
    size_t routineCount() const { return routines_.size(); }

protected:
    Component() = default;
    Component(const Component& other);

private:
    friend class SceneObject;
    friend struct detail::Lifecycle;
    friend class detail::RoutineScheduler;
    friend class detail::World;

    SceneObject* owner_ = nullptr;
    std::vector<detail::RoutineEntry*> routines_;
    int32_t updateIndex_ = -1;      // place in the world's Update list, or -1
    int32_t lateUpdateIndex_ = -1;  // place in its LateUpdate list, or -1
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable delivered, no OnDisable since
    bool startQueued_ = false;
    bool pendingFree_ = false;
    bool noUpdate_ = false;
    bool noLateUpdate_ = false;
};

// CRTP helper that gives a component its Clone() from its copy constructor:
//     class Mover : public ComponentT<Mover> { ... };
//     class Hero : public ComponentT<Hero, Unit> { ... };   // Unit derives from Component
template <class Derived, class Base = Component>
class ComponentT : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace engine

#include "platform/scene/SceneObject.h"
