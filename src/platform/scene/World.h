#pragma once
// Internal: the live state behind the scene tree of the current Engine (update lists, deferred
// destruction, routines, scenes). Not for game code.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/Generator.h"
#include "platform/Routine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneManager.h"

namespace engine::detail {

// The lifecycle machinery shared by SceneObject, Component and the pool.
struct Lifecycle {
    // Recomputes activeInHierarchy below o and delivers Awake/OnEnable or OnDisable.
    static void Refresh(SceneObject& o);
    static void Activate(Component& c);
    static void Enable(Component& c);
    static void Disable(Component& c);
    // Marks a subtree destroyed (Refs empty) and disables it.
    static void BeginDestroy(SceneObject& o);
    static void BeginDestroy(Component& c);
    // Copies src and everything below it into a new detached tree.
    static std::unique_ptr<SceneObject> CopyTree(const SceneObject& src, RefRemap& remap,
                                                 std::vector<Component*>& copies);
    // OnDestroy for the subtree, then unlinks and frees it.
    static void FreeNow(SceneObject& o);
    static void FreeNow(Component& c);
    // Moves o (a root or child) to be a root of scene / a child of parent; no lifecycle calls.
    static std::unique_ptr<SceneObject> Unlink(SceneObject& o);
    static void LinkUnder(std::unique_ptr<SceneObject> o, SceneObject* parent, Scene* scene);
    // Calls fn on every component of the tree (tree order, inactive parts included), collected
    // first so the callbacks may change the tree.
    static void CallOnTree(SceneObject& root, void (Component::*fn)(), const char* what);
    // Calls a callback, logging any exception.
    static void Call(Component& c, void (Component::*fn)(), const char* what);
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* current() { return current_; }

    // ---- per-frame component phases ----
    void AddUpdate(Component& c);
    void RemoveUpdate(Component& c);
    void QueueStart(Component& c);
    void RunStarts();
    void RunUpdate();
    void RunLateUpdate();

    // ---- deferred destruction ----
    void QueueFree(SceneObject& o);
    void QueueFree(Component& c);
    void Forget(SceneObject& o);
    void Forget(Component& c);
    void FreePending();

    // ---- scenes ----
    Scene* active() const { return active_; }
    Scene* persistent() const { return persistent_; }
    // Where a new root goes: the scene being built, else the active scene.
    Scene* creationScene() const { return buildTarget_ ? buildTarget_ : active_; }
    std::vector<SceneObject*> LoadedRoots() const;
    bool RequestLoad(std::string_view name, std::shared_ptr<SceneLoad> op);
    bool loading() const { return !loads_.empty(); }
    // Scenes that became the active one so far (the pool ends a window of use at each).
    uint64_t activations() const { return activations_; }
    // End-of-frame scene work: runs queued loads.
    void ProcessLoads();
    void DontDestroyOnLoad(SceneObject& o);

    RoutineScheduler& routines() { return routines_; }
    // Components that take part in the Update phase now.
    size_t updateCount() const { return update_.items.size() - update_.holes; }

private:
    struct PendingLoad {
        std::string name;
        std::shared_ptr<SceneLoad> op;  // null for LoadScene
        std::unique_ptr<Scene> scene;
        Generator<float> steps;
        bool started = false;
        bool built = false;
    };
    bool StepLoad(PendingLoad& load);  // true when finished
    void Activate(PendingLoad& load);
    void UnloadScene(Scene& scene);
    Scene* NewScene(std::string name);

    static inline World* current_ = nullptr;

    // One list per phase, in the order components joined. A component whose type has no such
    // step leaves that list after its first call, so the phase touches only real work. Removed
    // entries leave holes, squeezed out once they are a quarter of the list.
    struct PhaseList {
        std::vector<Component*> items;
        size_t holes = 0;
        void Add(Component& c, int32_t& index);
        void Remove(int32_t& index);
        void Squeeze(int32_t Component::*index);
    };
    PhaseList update_;
    PhaseList lateUpdate_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<SceneObject*> freeObjects_;
    std::vector<Component*> freeComponents_;
    RoutineScheduler routines_;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* persistent_ = nullptr;
    Scene* buildTarget_ = nullptr;
    std::deque<PendingLoad> loads_;
    bool shuttingDown_ = false;
    uint64_t activations_ = 0;
};

}  // namespace engine::detail
