/*
 * Turns item ids into live pooled items and answers what attacks ask about aim points, nearest
 * targets, sides and layers. EmitItem looks its template up through FindTemplate, whose static
 * cache follows the current Content registry; the other functions keep no state between calls. A
 * None id, an unknown id, an absent registry and a failed emission all end in null, so a result
 * needs a null test before use.
 */
#include "battle/attacks/AttackUtil.h"

#include <cmath>
#include <unordered_map>

#include "battle/characters/MainCharacter.h"
#include "board/Slot.h"
#include "core/Content.h"
#include "board/ContentPoolable.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace game::AttackUtil {

namespace {
// id -> template of the registry in use, so a shot does not scan every template. Rebuilt when
// the registry or its template list changes.
struct TemplateCache {
    engine::Ref<Content> registry;
    size_t entries = 0;
    std::unordered_map<int32_t, engine::Ref<Item>> byId;
};

Item* FindTemplate(ItemID id) {
    static TemplateCache cache;
    Content* c = Content::main();
    if (!c) return nullptr;
    if (cache.registry.Get() != c || cache.entries != c->cItems.size()) {
        cache.registry = engine::Ref<Content>(c);
        cache.entries = c->cItems.size();
        cache.byId.clear();
        // try_emplace keeps the first template listed for an id; a later one with the same id is
        // ignored.
        for (Item* t : Content::GetPrefabList<Item>()) cache.byId.try_emplace(static_cast<int32_t>(t->id), t);
    }
    auto it = cache.byId.find(static_cast<int32_t>(id));
    return it == cache.byId.end() ? nullptr : it->second.Get();
}
}  // namespace

Item* EmitItem(ItemID id, engine::Vec3 position) {
    if (id == ItemID::None) return nullptr;
    Item* tmpl = FindTemplate(id);
    if (!tmpl) return nullptr;
    Item* item = nullptr;
    // A ContentError is logged and becomes null here, so the attack that asked goes on without the
    // item.
    try {
        item = Content::Emit<Item>(tmpl);
    } catch (const ContentError& e) {
        engine::Log::Error("Cannot emit ", EnumUtil::ToString(id), ": ", e.what());
        return nullptr;
    }
    if (item) item->transform().SetPosition(position);
    return item;
}

engine::Vec3 Belly(const MainCharacter& unit) {
    if (engine::SceneObject* b = unit.boneBung.Get()) return b->transform().position();
    return unit.transform().position();
}

ItemID ImpactOf(ItemID bulletDestroy) {
    if (bulletDestroy != ItemID::None) return bulletDestroy;
    return engine::Random::Range(0, 100) < 50 ? ItemID::Bullet_Destroy_fx_1 : ItemID::Bullet_Destroy_fx_2;
}

MainCharacter* NearestLiving(CharacterSide side, engine::Vec3 from) {
    MainCharacter* best = nullptr;
    float bestD = 0;
    for (MainCharacter* u : ILiveContent::GetAll<MainCharacter>()) {
        if (u->characterSide != side || u->hp() <= 0 || !u->gameObject().activeInHierarchy()) continue;
        const float d = (u->transform().position() - from).SqrLength();
        // The first candidate is taken whatever its distance, so the starting 0 in bestD is never
        // compared. Squared lengths give the same order as real ones (3 and 4 compare as 9 and 16)
        // without a square root, and on a tie the unit met first stays.
        if (!best || d < bestD) {
            best = u;
            bestD = d;
        }
    }
    return best;
}

float Distance(engine::Vec3 a, engine::Vec3 b) {
    return (a - b).Length();
}

int UnitLayer(CharacterSide side) {
    return side == CharacterSide::Player ? Slot::kPlayerUnitLayer : Slot::kEnemyUnitLayer;
}

CharacterSide Opponent(CharacterSide side) {
    return side == CharacterSide::Player ? CharacterSide::Enemy : CharacterSide::Player;
}

int ProjectileLayer() {
    return 12;
}

}  // namespace game::AttackUtil
