#pragma once
// Base of everything in the scene tree (scene objects and components): a name and a liveness id.
//
// Liveness ids: every Object takes a slot in one global table. Destroy() bumps the slot's
// generation at once, so every Ref<T> to the object reads empty from then on, while the memory
// itself is freed at the end of the frame. Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// Index 0 is never handed out, so a zero id means "no object".
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ObjectId&) const = default;
    constexpr bool IsNull() const { return index == 0; }
    constexpr uint64_t Packed() const { return (uint64_t(index) << 32) | generation; }
};

namespace detail {
// The global table of slot generations behind ObjectId/Ref.
class Liveness {
public:
    static ObjectId Acquire();
    // Makes the id stale (refs read empty) but keeps the slot reserved until Release.
    static void Invalidate(ObjectId id);
    // Returns the slot for reuse; invalidates first when still live.
    static void Release(ObjectId id);
    static bool IsAlive(ObjectId id) {
        return id.index != 0 && id.index < size_ && data_[id.index] == id.generation;
    }
    // Slots held now: by live objects and by destroyed ones not freed yet.
    static size_t heldCount();

private:
    // The table's storage as plain constant-initialised values, so the check every Ref::Get
    // makes needs no guard of a function-local static; Acquire updates them when the table grows.
    static constexpr uint32_t kNoGenerations[1] = {0};
    static inline constinit const uint32_t* data_ = kNoGenerations;
    static inline constinit size_t size_ = 1;
    static std::vector<uint32_t>& generations() {
        // Leaked on purpose: objects held in static storage may die after any other static.
        static std::vector<uint32_t>* g = new std::vector<uint32_t>(1, 0u);
        return *g;
    }
    static std::vector<uint32_t>& freeSlots();
};
}  // namespace detail

class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }

    // Objects that exist now, wherever they are: in scenes, templates, pool storage, or destroyed
    // and waiting for the end of the frame. A run whose objects are recycled keeps this flat.
    static size_t LiveCount() { return detail::Liveness::heldCount(); }

    ObjectId id() const { return id_; }
    // False once Destroy() was called on this object (or on an object that owns it).
    bool IsAlive() const { return detail::Liveness::IsAlive(id_); }

protected:
    explicit Object(std::string name = {});
    // A copy is a new object: same name, its own id.
    Object(const Object& other);

    // Used by the scene tree when destruction starts.
    void InvalidateId() { detail::Liveness::Invalidate(id_); }

private:
    std::string name_;
    ObjectId id_;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
    size_t operator()(const engine::ObjectId& id) const noexcept {
        return std::hash<uint64_t>{}(id.Packed());
    }
};
