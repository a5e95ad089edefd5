/*
 * Takes pooled objects through repeated lives: Initialize enters the query lists and asks for the
 * timer, and BaseKill ends the life before Kill hands the object back. Each object stores its list
 * places, so leaving needs no search, and Moved corrects them when a list shifts its members. The
 * lists and the generation counter are process-wide, and a place counts only while its generation
 * matches. The registry below chooses between pool and plain copy for each template.
 */
#include "board/ContentPoolable.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/scene/ObjectPool.h"

namespace game {

namespace {
// Bumped by InitAll: list places taken before it are void.
uint64_t gQueryGeneration = 1;
}  // namespace

std::array<ILiveContentPoolable::QueryList, ILiveContentPoolable::kQueryCount>&
ILiveContentPoolable::Queries() {
    static std::array<QueryList, kQueryCount> lists;
    return lists;
}

// querySlots_ is not copied: a copy holding those places would take the original out of its lists.
ILiveContentPoolable::ILiveContentPoolable(const ILiveContentPoolable& other)
    : ILiveContent(other),
      isQuery(other.isQuery),
      queryIndexs(other.queryIndexs),
      autoKill(other.autoKill),
      liveTime(other.liveTime) {}

ILiveContentPoolable::~ILiveContentPoolable() {
    // Freed without a kill: leave the lists quietly (no listener should run during freeing).
    for (const auto& slot : querySlots_)
        if (slot.generation == gQueryGeneration)
            Queries()[slot.list].members.Remove(slot.pos, Moved{slot.list});
    querySlots_.clear();
}

void ILiveContentPoolable::Moved::operator()(ILiveContentPoolable* p, size_t from, size_t to) const {
    for (auto& s : p->querySlots_)
        if (s.list == list && s.pos == from && s.generation == gQueryGeneration) {
            s.pos = to;
            return;
        }
}

void ILiveContentPoolable::Initialize() {
    ILiveContent::Initialize();
    if (isQuery) {
        for (QueryID q : queryIndexs) {
            if (!Valid(q)) continue;
            auto& list = Queries()[static_cast<int>(q)];
            // The place is stored before changed fires, so a listener that kills this object finds
            // the place to give up.
            querySlots_.push_back({static_cast<int>(q), list.members.Add(this), gQueryGeneration});
            list.changed.Invoke();
        }
    }
    StartAutoKill();
    OnSpawnEvent.Invoke();
    OnSpawnEvent.RemoveAllListeners();
}

void ILiveContentPoolable::LeaveQueries() {
    // One entry at a time from the front: each removal may shift the later places of this object.
    while (!querySlots_.empty()) {
        // Copied and erased before Remove, because Remove can call Moved, which walks querySlots_
        // and rewrites positions in it.
        Slot slot = querySlots_.front();
        querySlots_.erase(querySlots_.begin());
        if (slot.generation != gQueryGeneration) continue;
        auto& list = Queries()[slot.list];
        list.members.Remove(slot.pos, Moved{slot.list});
        list.changed.Invoke();
    }
}

// The registered test makes a repeated call do nothing. The object is out of the lists and the
// registry before OnKill and OnDespawnEvent run, so their code no longer finds it there.
void ILiveContentPoolable::BaseKill() {
    if (!isRegistered()) return;
    ++life_;
    LeaveQueries();
    Unregister();
    OnKill();
    OnDespawnEvent.Invoke();
    OnDespawnEvent.RemoveAllListeners();
}

void ILiveContentPoolable::Kill() {
    BaseKill();
    engine::SceneObject& o = gameObject();
    if (engine::ObjectPool* pool = o.pool())
        pool->Despawn(&o);
    else
        engine::Destroy(&o);
}

void ILiveContentPoolable::DestroyObj() {
    BaseKill();
    engine::Destroy(&gameObject());
}

void ILiveContentPoolable::OnSpawn() {
    StartAutoKill();
}

void ILiveContentPoolable::OnAutoDestroy() {
    Kill();
}

void ILiveContentPoolable::StartAutoKill() {
    if (!autoKill || liveTime <= 0) return;
    // The pool's notice and the registration both ask for the timer; one runs per life (going
    // back to the pool stops it with the object's other routines).
    if (timer_ && IsRoutineRunning(timer_)) return;
    if (!isActiveAndEnabled()) return;
    timer_ = StartRoutine(AutoKill(life_));
}

// The life number is fixed at the start. A timer begun in life 4 that wakes after a kill raised
// life_ to 5 does nothing, even if the object is registered again.
engine::Routine ILiveContentPoolable::AutoKill(uint64_t life) {
    co_await engine::WaitSeconds(liveTime);
    if (life == life_ && isRegistered()) OnAutoDestroy();
}

void ILiveContentPoolable::InitAll() {
    // Clear does not touch the members' stored slots; the new generation voids them. Otherwise a
    // later kill could remove whichever object now holds that position.
    ++gQueryGeneration;
    for (auto& list : Queries()) {
        list.members.Clear();
        list.changed.RemoveAllListeners();
    }
}

int ILiveContentPoolable::QueryCount(QueryID queryID) {
    return Valid(queryID) ? static_cast<int>(Queries()[static_cast<int>(queryID)].members.count()) : 0;
}

void ILiveContentPoolable::KillEverything() {
    // Listeners go first so the kills below do not notify them; InitAll comes last because each
    // kill still uses its list places.
    for (auto& list : Queries()) list.changed.RemoveAllListeners();
    ILiveContent::KillEverything();
    InitAll();
}

// ---- ContentPoolable ----

engine::SceneObject* ContentPoolable::Spawn(const engine::SceneObject& tmpl) {
    auto known = poolable_.find(&tmpl);
    bool pooled =
        known != poolable_.end() ? known->second : tmpl.GetComponent<ILiveContentPoolable>() != nullptr;
    if (!pooled) return engine::Instantiate(tmpl);
    return engine::Engine::Current().pool().Spawn(tmpl);
}

void ContentPoolable::Discard(engine::SceneObject& copy) {
    if (engine::ObjectPool* pool = copy.pool())
        pool->Despawn(&copy);
    else
        engine::Destroy(&copy);
}

void ContentPoolable::OnTemplatesChanged() {
    byId_.clear();
    firstItem_ = nullptr;
    poolable_.clear();
    for (const auto& entry : cItems) {
        engine::SceneObject* tmpl = entry.item.Get();
        if (tmpl) poolable_[tmpl] = tmpl->GetComponent<ILiveContentPoolable>() != nullptr;
        game::Item* item = tmpl ? tmpl->GetComponent<game::Item>() : nullptr;
        if (!item) continue;
        if (!firstItem_) firstItem_ = item;
        // try_emplace keeps an existing entry, so of two templates with the same id the earlier
        // one in cItems is emitted.
        byId_.try_emplace(static_cast<int32_t>(item->id), item);
    }
}

game::Item* ContentPoolable::Emit(ItemID id) {
    Content* c = Ready();
    if (!c) return nullptr;
    game::Item* tmpl = nullptr;
    // Only a ContentPoolable has the id map; with another kind of registry the templates are
    // searched by predicate.
    if (auto* self = dynamic_cast<ContentPoolable*>(c)) {
        auto it = self->byId_.find(static_cast<int32_t>(id));
        tmpl = it != self->byId_.end() ? it->second : nullptr;
    } else {
        tmpl = GetPrefab<game::Item>([id](game::Item& i) { return i.id == id; });
    }
    // No template with that id: Emit(null) copies the first Item template.
    return Content::Emit<game::Item>(tmpl);
}

}  // namespace game
