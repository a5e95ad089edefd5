#pragma once
// ObjectPool: keeps copies of templates for reuse.
//
// - Spawn(template, parent) hands out a kept copy of that template (reactivated, its root's local
//   position/rotation/scale reset to the template's) or, when none is kept, a new Instantiate.
// - Despawn(copy) takes it back: it leaves its place (OnDisable, routines stop), goes under the
//   pool's hidden storage root (in no scene, so no look-up or update sees it) and is deactivated.
//   A copy that this pool did not make is destroyed instead. Despawning twice does nothing.
// - With sendNotices on, every component of the copy (inactive children included) gets
//   OnPoolSpawn() after it is handed out and OnPoolDespawn() before it is taken back.
// - Copies keep their identity in the pool: their Refs stay valid (see Ref.h).
// - TrimIdle() ends a window of use; a kept copy that no Spawn took out during the last
//   idleWindows windows is destroyed (its Refs read empty). The Engine ends a window at every
//   scene load, so the pool holds what recent levels used, not the most any level ever used.
// The Engine owns one pool (Engine::pool()); more can be made. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace engine {

class ObjectPool {
public:
    ObjectPool();
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    bool sendNotices = false;

    // A copy of tmpl under parent (or a root of the active scene); nullptr when copying fails.
    SceneObject* Spawn(const SceneObject& tmpl, SceneObject* parent = nullptr);
    // Takes a copy back (see above). Null or destroyed: nothing happens.
    void Despawn(SceneObject* copy);
    // Makes copies until count are kept for tmpl.
    void Prewarm(const SceneObject& tmpl, size_t count);
    // Copies of tmpl waiting in the pool.
    size_t CountKept(const SceneObject& tmpl) const;
    // Copies waiting in the pool, of every template.
    size_t CountKept() const;
    // The hidden root the kept copies wait under (to count or inspect them; never change it).
    const SceneObject& storage() const { return *storage_; }
    // Whether the object is a copy made by this pool (handed out or kept).
    bool Owns(const SceneObject& object) const { return object.pool_ == this; }
    // Whether the object waits in this pool.
    bool IsKept(const SceneObject& object) const;
    // Destroys every kept copy.
    void Clear();

    // Windows a kept copy may wait unused before TrimIdle destroys it (1 to kMaxIdleWindows).
    static constexpr size_t kMaxIdleWindows = 8;
    size_t idleWindows = 3;
    // Ends the current window of use (see above); returns the number of copies destroyed.
    size_t TrimIdle();

private:
    // A template's kept copies: a stack (Spawn takes the last one), so the copies at the bottom
    // are the ones that waited longest. untouched is the stack's lowest height in the current
    // window (the bottom copies no Spawn reached); earlier[] the same for the windows before.
    struct Kept {
        std::vector<Ref<SceneObject>> copies;
        size_t untouched = 0;
        std::array<size_t, kMaxIdleWindows - 1> earlier{};
        size_t windows = 0;  // windows seen since the first copy was kept, up to kMaxIdleWindows - 1
    };
    static void Notify(SceneObject& copy, bool spawned);
    static void Free(SceneObject& copy);
    std::unique_ptr<SceneObject> storage_;
    std::unordered_map<uint64_t, Kept> kept_;
};

}  // namespace engine
