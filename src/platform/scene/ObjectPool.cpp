/*
 * Recycles copies of templates: a returned copy moves under a hidden detached root and its Ref
 * goes on a stack kept per template id, from which Spawn pops before it falls back to Instantiate.
 * The moves use Lifecycle's Unlink, LinkUnder and Refresh, so OnEnable and OnDisable run as the
 * copy enters or leaves an active place. storage_ owns the waiting copies, while kept_ just refers
 * to them. TrimIdle closes a window of use and frees the bottom of stacks that Spawn did not
 * reach.
 */
#include "platform/scene/ObjectPool.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/scene/World.h"

namespace engine {

ObjectPool::ObjectPool() : storage_(SceneObject::CreateDetached("[pool]")) {}

ObjectPool::~ObjectPool() {
    Clear();
}

void ObjectPool::Notify(SceneObject& copy, bool spawned) {
    detail::Lifecycle::CallOnTree(copy, spawned ? &Component::OnPoolSpawn : &Component::OnPoolDespawn,
                                  spawned ? "OnPoolSpawn" : "OnPoolDespawn");
}

SceneObject* ObjectPool::Spawn(const SceneObject& tmpl, SceneObject* parent) {
    if (parent && !parent->IsAlive()) {
        Log::Error("ObjectPool::Spawn: parent for a copy of '", tmpl.name(), "' is destroyed");
        return nullptr;
    }
    // The key holds index and generation, so a new template in a destroyed one's slot gets a stack
    // of its own.
    const uint64_t key = tmpl.id().Packed();
    SceneObject* copy = nullptr;
    auto it = kept_.find(key);
    if (it != kept_.end()) {
        Kept& kept = it->second;
        auto& list = kept.copies;
        // Refs to copies destroyed while they waited read empty; they are dropped until a live one
        // turns up.
        while (!list.empty() && !copy) {
            copy = list.back().Get();
            list.pop_back();
        }
        // Lowest height in this window: with 5 copies at its start, two spawns and one return
        // leave 3 here, though the stack holds 4.
        kept.untouched = std::min(kept.untouched, list.size());
    }
    if (copy) {
        Scene* scene = nullptr;
        if (!parent) {
            auto* w = detail::World::current();
            scene = w ? w->creationScene() : nullptr;
            if (!scene) {
                Log::Error("ObjectPool::Spawn: no Engine to hold a copy of '", tmpl.name(), "'");
                it->second.copies.emplace_back(copy);
                return nullptr;
            }
        }
        // Set up while still in storage (no callbacks there), then move into place once.
        copy->activeSelf_ = tmpl.activeSelf_;
        Transform& t = copy->transform();
        const Transform& tt = tmpl.transform();
        t.SetLocalPosition(tt.localPosition());
        t.SetLocalRotation(tt.localRotation());
        t.SetLocalScale(tt.localScale());
        detail::Lifecycle::LinkUnder(detail::Lifecycle::Unlink(*copy), parent, scene);
        detail::Lifecycle::Refresh(*copy);
    } else {
        copy = Instantiate(tmpl, parent);
        if (!copy) return nullptr;
        // These marks let Despawn recognise the copy and find its stack, even after the template
        // is gone.
        copy->pool_ = this;
        copy->poolKey_ = key;
    }
    // Awake or OnEnable may already have destroyed the copy.
    if (sendNotices && copy->IsAlive()) Notify(*copy, true);
    return copy;
}

void ObjectPool::Despawn(SceneObject* copy) {
    if (!copy || !copy->IsAlive()) return;
    if (copy->pool_ != this) {
        Destroy(copy);
        return;
    }
    if (IsKept(*copy)) return;
    if (sendNotices) {
        Notify(*copy, false);
        if (!copy->IsAlive()) return;
    }
    detail::Lifecycle::LinkUnder(detail::Lifecycle::Unlink(*copy), storage_.get(), nullptr);
    // Storage is never active, so this turns the copy off and runs OnDisable. activeSelf_ can then
    // be written directly, with no cascade left to run.
    detail::Lifecycle::Refresh(*copy);
    copy->activeSelf_ = false;
    kept_[copy->poolKey_].copies.emplace_back(copy);
}

void ObjectPool::Prewarm(const SceneObject& tmpl, size_t count) {
    const uint64_t key = tmpl.id().Packed();
    auto& list = kept_[key].copies;
    while (list.size() < count) {
        // Copy straight into storage: no callbacks, nothing to take back.
        SceneObject* copy = Instantiate(tmpl, storage_.get());
        if (!copy) return;
        copy->pool_ = this;
        copy->poolKey_ = key;
        copy->activeSelf_ = false;
        list.emplace_back(copy);
    }
}

size_t ObjectPool::CountKept(const SceneObject& tmpl) const {
    auto it = kept_.find(tmpl.id().Packed());
    if (it == kept_.end()) return 0;
    size_t n = 0;
    for (const auto& r : it->second.copies) n += static_cast<bool>(r);
    return n;
}

size_t ObjectPool::CountKept() const {
    size_t n = 0;
    for (const auto& [key, kept] : kept_)
        for (const auto& r : kept.copies) n += static_cast<bool>(r);
    return n;
}

bool ObjectPool::IsKept(const SceneObject& object) const {
    return object.parent_ == storage_.get();
}

void ObjectPool::Free(SceneObject& copy) {
    // Storage is never active, so freeing a copy directly runs no callbacks (nothing ever awoke
    // there without having been awake elsewhere first; those get OnDestroy via FreeNow).
    detail::Lifecycle::BeginDestroy(copy);
    detail::Lifecycle::FreeNow(copy);
}

void ObjectPool::Clear() {
    kept_.clear();
    // Free unlinks each copy from storage, so the loop walks a snapshot of the children.
    for (SceneObject* c : std::vector<SceneObject*>([&] {
             std::vector<SceneObject*> v;
             storage_->ForEachChild([&](SceneObject& o) { v.push_back(&o); });
             return v;
         }()))
        Free(*c);
}

size_t ObjectPool::TrimIdle() {
    const size_t windows = std::clamp<size_t>(idleWindows, 1, kMaxIdleWindows);
    size_t freed = 0;
    for (auto it = kept_.begin(); it != kept_.end();) {
        Kept& kept = it->second;
        // The bottom copies no Spawn reached in any of the last `windows` windows; none while the
        // template's copies have been kept for fewer windows than that.
        size_t stale = 0;
        // With idleWindows 3, untouched 2 and earlier {4, 3}, stale is 2. In a stack's first two
        // windows nothing is stale yet.
        if (kept.windows + 1 >= windows) {
            stale = kept.untouched;
            for (size_t w = 0; w + 1 < windows; ++w) stale = std::min(stale, kept.earlier[w]);
        }
        for (size_t i = 0; i < stale; ++i) {
            if (SceneObject* copy = kept.copies[i].Get()) {
                Free(*copy);
                ++freed;
            }
        }
        kept.copies.erase(kept.copies.begin(), kept.copies.begin() + static_cast<std::ptrdiff_t>(stale));
        if (kept.copies.empty()) {
            it = kept_.erase(it);
            continue;
        }
        // Heights count from the bottom, so removing stale copies lowers them. It runs from the
        // back so that no value is overwritten before it is shifted: {4, 3} with untouched 2 and
        // stale 2 becomes {0, 2, 1}.
        for (size_t w = kept.earlier.size(); w-- > 1;)
            kept.earlier[w] = kept.earlier[w - 1] - std::min(stale, kept.earlier[w - 1]);
        kept.earlier[0] = kept.untouched - stale;
        kept.windows = std::min(kept.windows + 1, kept.earlier.size());
        kept.untouched = kept.copies.size();
        ++it;
    }
    return freed;
}

}  // namespace engine
