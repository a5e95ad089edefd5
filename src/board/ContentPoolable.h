#pragma once
// Pooled live content: objects that go back to the engine's object pool when killed, can remove
// themselves after a lifetime, and can enter query lists so battle code finds all enemies or all
// characters without scanning every live object. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/ItemID.h"
#include "core/Content.h"
#include "core/EnumUtil.h"
#include "core/Event.h"
#include "core/ILiveContent.h"
#include "core/LiveList.h"
#include "platform/Routine.h"

namespace game {

enum class QueryID { None = -1, AllEnemy = 0, Enemy = 1, Player = 2, AllCharacter = 3, Max = 4 };

template <>
struct EnumTraits<QueryID> {
    static constexpr EnumEntry<QueryID> entries[] = {
        {QueryID::None, "None"},     {QueryID::AllEnemy, "AllEnemy"},         {QueryID::Enemy, "Enemy"},
        {QueryID::Player, "Player"}, {QueryID::AllCharacter, "AllCharacter"}, {QueryID::Max, "Max"}};
};

class ILiveContentPoolable : public ILiveContent {
public:
    static constexpr int kQueryCount = static_cast<int>(QueryID::Max);

    // Whether the object enters the query lists of queryIndexs.
    bool isQuery = false;
    std::vector<QueryID> queryIndexs;
    // Whether the object removes itself liveTime seconds (game time) after it was emitted.
    bool autoKill = false;
    float liveTime = 0;
    // Fired once when the object is registered / removed; their listeners last one life only.
    Event<> OnSpawnEvent;
    Event<> OnDespawnEvent;

    ILiveContentPoolable() = default;
    // A copy has the same settings, no listeners and no list places.
    ILiveContentPoolable(const ILiveContentPoolable& other);
    ~ILiveContentPoolable() override;

    // Registration: query lists, the auto-kill timer, then OnSpawnEvent.
    void Initialize() override;
    // Removal, then back to the pool at once.
    void Kill() override;
    // Removal, then the scene object is destroyed instead of pooled.
    void DestroyObj();
    // The removal steps shared by Kill and DestroyObj; nothing when the object is not registered.
    void BaseKill();
    // The pool handed the object out: starts the auto-kill timer (once per emission).
    virtual void OnSpawn();
    // The lifetime is over; the default kills the object.
    virtual void OnAutoDestroy();
    // The pool took the object back.
    virtual void OnDespawn() {}

    void OnPoolSpawn() override { OnSpawn(); }
    void OnPoolDespawn() override { OnDespawn(); }

    // ---- query lists ----
    // Empties the query lists and drops the listeners of their change events (a game scene
    // starts with this).
    static void InitAll();
    // Live members of a list that are T, in the order they entered it.
    template <class T>
    static std::vector<T*> GetAll(QueryID queryID);
    // The same over several lists, list after list (an object in two lists comes twice).
    template <class T>
    static std::vector<T*> GetAll(std::initializer_list<QueryID> queryIDs);
    // Subscribes to a list's change event (same listener forms as Event<>); unknown lists are ignored.
    template <class... A>
    static void AddListener(QueryID queryID, A&&... listener);
    template <class... A>
    static void RemoveListener(QueryID queryID, A&&... listener);
    static int QueryCount(QueryID queryID);

    // Drops every change listener, kills every live object, empties the query lists.
    static void KillEverything();

protected:
    engine::Routine AutoKill(uint64_t emission);

private:
    struct QueryList {
        detail::LiveList<ILiveContentPoolable> members;
        Event<> changed;
    };
    static std::array<QueryList, kQueryCount>& Queries();
    static bool Valid(QueryID q) { return q >= QueryID::AllEnemy && q < QueryID::Max; }
    struct Slot {
        int list;
        size_t pos;
        uint64_t generation;  // of the lists when the place was taken
    };
    // Tells a member of one list where its place moved in a squeeze.
    struct Moved {
        int list;
        void operator()(ILiveContentPoolable* p, size_t from, size_t to) const;
    };
    void StartAutoKill();
    void LeaveQueries();

    // Every query list place this object holds, in queryIndexs order.
    std::vector<Slot> querySlots_;
    uint64_t life_ = 0;  // bumped when a life ends, so a late timer cannot kill the next one
    engine::RoutineHandle timer_;
};

// A pooled object named by an identifier: slots, effects, bullets, list cells.
class Item : public engine::ComponentT<Item, ILiveContentPoolable> {
public:
    ItemID id = ItemID::None;
};

// The game's registry: poolable templates are copied through the engine's object pool.
class ContentPoolable : public engine::ComponentT<ContentPoolable, Content> {
public:
    // A pooled copy for templates with an ILiveContentPoolable, a plain copy otherwise.
    engine::SceneObject* Spawn(const engine::SceneObject& tmpl) override;

    // (Inside the registry `Item` names the registry entry Content::Item, hence game::Item.)
    // A live copy of the first registered template whose Item id is id; when none has it, of the
    // first Item template.
    static game::Item* Emit(ItemID id);

    // Pooled kill of everything (scene clean-up): ILiveContentPoolable::KillEverything.
    static void KillEverything() { ILiveContentPoolable::KillEverything(); }

protected:
    void OnTemplatesChanged() override;
    void Discard(engine::SceneObject& copy) override;

private:
    // id -> first Item template with it (templates never change while the game runs).
    std::unordered_map<int32_t, game::Item*> byId_;
    game::Item* firstItem_ = nullptr;
    // Registered templates -> whether they are poolable (spawning decides on every emission).
    std::unordered_map<const engine::SceneObject*, bool> poolable_;
};

// ============================== template definitions ==============================

template <class T>
std::vector<T*> ILiveContentPoolable::GetAll(QueryID queryID) {
    std::vector<T*> out;
    if (!Valid(queryID)) return out;
    for (ILiveContentPoolable* p : Queries()[static_cast<int>(queryID)].members.Snapshot())
        if (T* t = dynamic_cast<T*>(p)) out.push_back(t);
    return out;
}

template <class T>
std::vector<T*> ILiveContentPoolable::GetAll(std::initializer_list<QueryID> queryIDs) {
    std::vector<T*> out;
    for (QueryID q : queryIDs) {
        auto part = GetAll<T>(q);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

template <class... A>
void ILiveContentPoolable::AddListener(QueryID queryID, A&&... listener) {
    if (Valid(queryID))
        Queries()[static_cast<int>(queryID)].changed.AddListener(std::forward<A>(listener)...);
}

template <class... A>
void ILiveContentPoolable::RemoveListener(QueryID queryID, A&&... listener) {
    if (Valid(queryID))
        Queries()[static_cast<int>(queryID)].changed.RemoveListener(std::forward<A>(listener)...);
}

}  // namespace game
