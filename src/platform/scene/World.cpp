/*
 * Keeps the active and the persistent scene, runs component callbacks in phases, frees destroyed
 * objects late and carries scene loads from request to activation. Components wait in a start
 * queue and in update lists that stay stable while a callback changes them; an update phase skips
 * a component until RunStarts has marked it started. A load request only joins a queue:
 * ProcessLoads builds the scene through its registered builder, makes it active, unloads the
 * previous one and then tells the listeners. SceneManager is the static front that forwards to the
 * current World, while builders and listeners live outside it.
 */
#include "platform/scene/World.h"

#include <algorithm>
#include <map>

#include "platform/Log.h"

namespace engine {

// Frees the remaining roots in the destructor body, while the scene's members still exist.
Scene::~Scene() {
    roots_.Clear();
}

// Returns a snapshot without the holes, so callers can destroy or move roots while looping over
// it.
std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.count());
    for (size_t i = 0; i < roots_.rawSize(); ++i) {
        if (SceneObject* o = roots_.raw(i)) out.push_back(o);
    }
    return out;
}

namespace detail {

namespace {
// Register fills plain and RegisterStepped fills stepped, leaving the other empty; StepLoad tests
// stepped to choose.
struct Builder {
    SceneBuilder plain;
    SteppedSceneBuilder stepped;
};
// A function-local static exists from the first call on, whatever the order of static
// initialisation. std::less<> lets find() take a string_view without building a string.
std::map<std::string, Builder, std::less<>>& Registry() {
    static std::map<std::string, Builder, std::less<>> r;
    return r;
}
}  // namespace

// Tells the listeners of SceneManager::AddActiveSceneChanged.
void NotifySceneChanged(const std::string& oldName, const std::string& newName);

// The persistent scene is created first, so the reverse teardown in the destructor reaches it
// last. The unnamed active scene gives new roots a place before the first load.
World::World() {
    current_ = this;
    persistent_ = NewScene("DontDestroyOnLoad");
    persistent_->loaded_ = true;
    active_ = NewScene("");
    active_->loaded_ = true;
}

World::~World() {
    shuttingDown_ = true;
    loads_.clear();
    // Tear the scenes down with the normal callbacks (OnDisable, then OnDestroy), last first.
    for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) UnloadScene(**it);
    FreePending();
    scenes_.clear();
    // Cleared last, because the OnDisable and OnDestroy callbacks above may still use the current
    // World.
    if (current_ == this) current_ = nullptr;
}

Scene* World::NewScene(std::string name) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(std::move(name))));
    return scenes_.back().get();
}

// ---- component phases ----

void World::PhaseList::Add(Component& c, int32_t& index) {
    // A negative index means "not in this list", which makes a repeated Add or Remove harmless.
    if (index >= 0) return;
    index = static_cast<int32_t>(items.size());
    items.push_back(&c);
}

// Leaves a hole instead of erasing, so the indices stored in other components and the position of
// a running phase loop stay valid.
void World::PhaseList::Remove(int32_t& index) {
    if (index < 0) return;
    items[static_cast<size_t>(index)] = nullptr;
    index = -1;
    ++holes;
}

// Closes the holes in place, keeping the order and rewriting the stored index of moved components.
// Runs only when at least a quarter of the slots are holes: with 10 slots, 2 holes stay (8 < 10)
// and 3 are squeezed (12 >= 10). Must not run inside a loop over the same list, since slots shift.
void World::PhaseList::Squeeze(int32_t Component::*index) {
    if (holes == 0 || holes * 4 < items.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < items.size(); ++r) {
        Component* c = items[r];
        if (!c) continue;
        if (r != w) {
            c->*index = static_cast<int32_t>(w);
            items[w] = c;
        }
        ++w;
    }
    items.resize(w);
    holes = 0;
}

void World::AddUpdate(Component& c) {
    if (!c.noUpdate_) update_.Add(c, c.updateIndex_);
    if (!c.noLateUpdate_) lateUpdate_.Add(c, c.lateUpdateIndex_);
}

void World::RemoveUpdate(Component& c) {
    update_.Remove(c.updateIndex_);
    lateUpdate_.Remove(c.lateUpdateIndex_);
}

void World::QueueStart(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

// Entries are Refs, so a component destroyed while waiting reads empty and is skipped.
void World::RunStarts() {
    // Index loop: Start may enable more components, which start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].Get();
        if (!c) continue;
        // Cleared before the checks, so a component that is not live now can be queued again
        // later.
        c->startQueued_ = false;
        if (c->started_ || !c->live_) continue;
        // Set before the call, so Start cannot run a second time even if the component is queued
        // again from inside it.
        c->started_ = true;
        Lifecycle::Call(*c, &Component::Start, "Start");
    }
    startQueue_.clear();
}

void World::RunUpdate() {
    // Index loop: components enabled meanwhile join at the end and run in this same pass.
    for (size_t i = 0; i < update_.items.size(); ++i) {
        Component* c = update_.items[i];
        if (!c || !c->started_) continue;
        Lifecycle::Call(*c, &Component::Update, "Update");
        // Tested again after the call, as the flag may have been set during it; the slot then
        // becomes a hole and later frames skip the component.
        if (c->noUpdate_) update_.Remove(c->updateIndex_);
    }
    update_.Squeeze(&Component::updateIndex_);
}

void World::RunLateUpdate() {
    for (size_t i = 0; i < lateUpdate_.items.size(); ++i) {
        Component* c = lateUpdate_.items[i];
        if (!c || !c->started_) continue;
        Lifecycle::Call(*c, &Component::LateUpdate, "LateUpdate");
        if (c->noLateUpdate_) lateUpdate_.Remove(c->lateUpdateIndex_);
    }
    lateUpdate_.Squeeze(&Component::lateUpdateIndex_);
}

// ---- deferred destruction ----

void World::QueueFree(SceneObject& o) {
    o.pendingFree_ = true;
    freeObjects_.push_back(&o);
}

void World::QueueFree(Component& c) {
    freeComponents_.push_back(&c);
}

// Overwrites the entry with null rather than erasing it, because FreePending may be looping over
// this list by index.
void World::Forget(SceneObject& o) {
    std::replace(freeObjects_.begin(), freeObjects_.end(), &o, (SceneObject*)nullptr);
}

void World::Forget(Component& c) {
    std::replace(freeComponents_.begin(), freeComponents_.end(), &c, (Component*)nullptr);
}

void World::FreePending() {
    // OnDestroy may destroy more: loop until both lists stay empty. A pending object's pending
    // descendants were queued before it, so they are freed first.
    while (!freeObjects_.empty() || !freeComponents_.empty()) {
        for (size_t i = 0; i < freeComponents_.size(); ++i) {
            // The slot is emptied before the free, so the list holds no pointer to a component
            // that is being deleted.
            if (Component* c = std::exchange(freeComponents_[i], nullptr)) Lifecycle::FreeNow(*c);
        }
        freeComponents_.clear();
        for (size_t i = 0; i < freeObjects_.size(); ++i) {
            if (SceneObject* o = std::exchange(freeObjects_[i], nullptr)) Lifecycle::FreeNow(*o);
        }
        freeObjects_.clear();
    }
}

// ---- scenes ----

std::vector<SceneObject*> World::LoadedRoots() const {
    std::vector<SceneObject*> out;
    // During Activate the new scene is already active but not yet loaded, so its roots stay hidden
    // from look-ups until the old scene is gone.
    for (Scene* s : {active_, persistent_}) {
        if (!s || !s->loaded_) continue;
        auto r = s->GetRootObjects();
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

// Only queues the load; building starts in ProcessLoads. A null op marks the load as synchronous.
// An unknown name is refused here and leaves the queue unchanged.
bool World::RequestLoad(std::string_view name, std::shared_ptr<SceneLoad> op) {
    auto& reg = Registry();
    if (reg.find(name) == reg.end()) {
        Log::Error("Scene '", name, "' is not registered");
        return false;
    }
    PendingLoad load;
    load.name = std::string(name);
    load.op = std::move(op);
    if (load.op) load.op->sceneName_ = load.name;
    loads_.push_back(std::move(load));
    return true;
}

void World::UnloadScene(Scene& scene) {
    auto roots = scene.GetRootObjects();
    for (SceneObject* r : roots) {
        // The callbacks of an earlier root may have destroyed this one already. The pointer is
        // still valid, since memory is released only by FreePending below.
        if (r->IsAlive()) {
            Lifecycle::BeginDestroy(*r);
            QueueFree(*r);
        }
    }
    FreePending();
}

// Returns true once the scene is ready for Activate, false when an asynchronous load must go on in
// a later call. A builder that throws is logged and counts as finished, so the scene is activated
// with whatever was built so far.
bool World::StepLoad(PendingLoad& load) {
    const bool async = load.op != nullptr;
    if (!load.started) {
        load.started = true;
        load.scene = std::unique_ptr<Scene>(new Scene(load.name));
        auto it = Registry().find(load.name);
        // Roots created without a parent go to this scene while the builder runs. It is reset
        // after both try blocks, so an exception cannot leave it set.
        buildTarget_ = load.scene.get();
        try {
            if (it == Registry().end()) {
                load.built = true;
            } else if (it->second.stepped) {
                load.steps = it->second.stepped(*load.scene);
            } else {
                it->second.plain(*load.scene);
                load.built = true;
            }
        } catch (const std::exception& e) {
            Log::Error("Building scene '", load.name, "' failed: ", e.what());
            load.built = true;
        }
        buildTarget_ = nullptr;
        if (async && load.built) {
            load.op->progress_ = 0.9f;
            return false;  // an asynchronous load activates on a later frame
        }
    }
    if (!load.built) {
        buildTarget_ = load.scene.get();
        try {
            // A synchronous load runs every step now; an asynchronous one, one step per frame.
            do {
                if (!load.steps.Next()) {
                    load.built = true;
                    break;
                }
                // Building covers the first 90 percent and Activate sets the rest: a step
                // reporting 0.5 shows as 0.45.
                if (async) load.op->progress_ = std::clamp(load.steps.Current(), 0.0f, 1.0f) * 0.9f;
            } while (!async);
        } catch (const std::exception& e) {
            Log::Error("Building scene '", load.name, "' failed: ", e.what());
            load.built = true;
        }
        buildTarget_ = nullptr;
        if (async && !load.built) return false;
    }
    return true;
}

// The order matters: the new scene becomes active first, so roots created by the old scene's
// callbacks land in it, and it counts as loaded only after the old one is gone.
void World::Activate(PendingLoad& load) {
    Scene* old = active_;
    // Copied now, because the old scene is deleted before the listeners are told its name.
    std::string oldName = old ? old->name() : std::string();
    load.steps.Reset();
    scenes_.push_back(std::move(load.scene));
    active_ = scenes_.back().get();
    if (old) {
        UnloadScene(*old);
        scenes_.erase(
            std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == old; }));
    }
    active_->loaded_ = true;
    ++activations_;
    // The roots were built in a scene that was not loaded and so were inactive; this brings them
    // to their active state.
    for (SceneObject* r : active_->GetRootObjects()) Lifecycle::Refresh(*r);
    if (load.op) {
        load.op->progress_ = 1;
        load.op->done_ = true;
    }
    Log::Info("Scene '", load.name, "' loaded");
    NotifySceneChanged(oldName, active_->name());
}

void World::ProcessLoads() {
    // One request at a time; a synchronous one completes in this call.
    while (!loads_.empty()) {
        PendingLoad& load = loads_.front();
        if (!StepLoad(load)) return;
        // Taken off the queue before activation, whose callbacks may request further loads. Those
        // queued behind a synchronous load are handled by this same loop.
        PendingLoad done = std::move(load);
        loads_.pop_front();
        Activate(done);
        // After an asynchronous activation the remaining requests wait for the next call.
        if (done.op) return;
    }
}

// Moves the whole root, so everything else below it is kept too. Detached trees, destroyed roots
// and roots already in the persistent scene are left alone.
void World::DontDestroyOnLoad(SceneObject& o) {
    SceneObject* root = o.root();
    if (!root->rootScene_ || root->rootScene_ == persistent_ || !root->IsAlive()) return;
    Lifecycle::LinkUnder(Lifecycle::Unlink(*root), nullptr, persistent_);
    Lifecycle::Refresh(*root);
}

}  // namespace detail

// ============================== SceneManager ==============================

namespace detail {

namespace {
struct SceneChangedEntry {
    int id;
    SceneManager::SceneChanged listener;
};
// Never destroyed: a listener's owner may go away during the program's exit, after this list.
std::vector<SceneChangedEntry>& SceneChangedListeners() {
    static auto* list = new std::vector<SceneChangedEntry>;
    return *list;
}
int g_nextSceneChangedId = 1;
}  // namespace

// Works from a snapshot of ids, since listeners may add or remove entries. With ids 1, 2 and 3, if
// 1 removes 2, then 2 is skipped and 3 still runs; one added meanwhile waits for the next change.
void NotifySceneChanged(const std::string& oldName, const std::string& newName) {
    std::vector<int> ids;
    for (const auto& e : SceneChangedListeners()) ids.push_back(e.id);
    for (int id : ids) {
        auto& list = SceneChangedListeners();
        auto it = std::find_if(list.begin(), list.end(), [id](const auto& e) { return e.id == id; });
        if (it == list.end()) continue;
        // Called through a copy, so a listener that removes itself does not destroy the function
        // while it runs.
        SceneManager::SceneChanged call = it->listener;
        call(oldName, newName);
    }
}

}  // namespace detail

int SceneManager::AddActiveSceneChanged(SceneChanged listener) {
    int id = detail::g_nextSceneChangedId++;
    detail::SceneChangedListeners().push_back({id, std::move(listener)});
    return id;
}

// An unknown id changes nothing.
void SceneManager::RemoveActiveSceneChanged(int id) {
    auto& list = detail::SceneChangedListeners();
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.id == id; }), list.end());
}

namespace {
// For calls that return a reference and so have no empty answer: without a World the program ends
// here.
detail::World& W(const char* what) {
    auto* w = detail::World::current();
    if (!w) {
        Log::Error(what, " needs a current Engine");
        std::terminate();
    }
    return *w;
}
}  // namespace

// Registering a name again replaces its earlier builder of either kind.
void SceneManager::Register(std::string name, SceneBuilder builder) {
    detail::Registry()[std::move(name)] = {std::move(builder), nullptr};
}

void SceneManager::RegisterStepped(std::string name, SteppedSceneBuilder builder) {
    detail::Registry()[std::move(name)] = {nullptr, std::move(builder)};
}

bool SceneManager::IsRegistered(std::string_view name) {
    return detail::Registry().find(name) != detail::Registry().end();
}

namespace {
// Fail-safe variant for calls that have an empty answer.
detail::World* TryW(const char* what) {
    auto* w = detail::World::current();
    if (!w) Log::Error(what, " needs a current Engine");
    return w;
}
}  // namespace

bool SceneManager::LoadScene(std::string_view name) {
    auto* w = TryW("LoadScene");
    return w && w->RequestLoad(name, nullptr);
}

std::shared_ptr<const SceneLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    auto* w = TryW("LoadSceneAsync");
    auto op = std::make_shared<SceneLoad>();
    // The caller shares the op with the queued load, so progress and completion show up in the
    // returned handle; nullptr means the request was refused.
    if (!w || !w->RequestLoad(name, op)) return nullptr;
    return op;
}

bool SceneManager::isLoading() {
    auto* w = detail::World::current();
    return w && w->loading();
}

Scene& SceneManager::activeScene() {
    return *W("activeScene").active();
}

Scene& SceneManager::persistentScene() {
    return *W("persistentScene").persistent();
}

std::vector<SceneObject*> SceneManager::LoadedRootObjects() {
    auto* w = TryW("LoadedRootObjects");
    return w ? w->LoadedRoots() : std::vector<SceneObject*>{};
}

void SceneManager::DontDestroyOnLoad(SceneObject& object) {
    if (auto* w = TryW("DontDestroyOnLoad")) w->DontDestroyOnLoad(object);
}

}  // namespace engine
