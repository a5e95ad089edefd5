#pragma once
// Ref<T>: a checked, non-owning reference to a SceneObject or a component.
//
// - Reads empty (operator bool false, Get() == nullptr) from the moment its object is destroyed.
// - Cheap: a pointer plus a slot id; copying is trivial; no ownership.
// - Pooled copies keep their identity: a Ref taken before a copy went back to the pool still
//   resolves after the pool hands that copy out again. Code that must not touch a reused copy
//   keeps its own marker (for example a spawn counter) next to the Ref.
// - Equality and hashing are by object identity (a destroyed object's Refs stay equal to each other).

#include <cassert>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "platform/scene/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    constexpr Ref() = default;
    constexpr Ref(std::nullptr_t) {}
    Ref(T* object) : ptr_(object), id_(object ? IdOf(object) : ObjectId{}) {}
    Ref(T& object) : Ref(&object) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr_(other.GetUnchecked()), id_(other.id()) {}

    // The object, or nullptr once it was destroyed.
    T* Get() const { return (ptr_ && detail::Liveness::IsAlive(id_)) ? ptr_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "Ref used after its object was destroyed");
        return p;
    }
    T& operator*() const { return *operator->(); }

    ObjectId id() const { return id_; }
    void Reset() { *this = Ref(); }

    // The stored pointer without the liveness check; only for identity bookkeeping.
    T* GetUnchecked() const { return ptr_; }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return id_ == o.id();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    static ObjectId IdOf(T* p) {
        const Object* o = p;
        return o->id();
    }
    T* ptr_ = nullptr;
    ObjectId id_;
};

template <class T>
Ref(T*) -> Ref<T>;

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
    size_t operator()(const engine::Ref<T>& r) const noexcept {
        return std::hash<engine::ObjectId>{}(r.id());
    }
};
