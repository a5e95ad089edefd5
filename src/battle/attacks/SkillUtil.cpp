/*
 * Picks out the enemies a skill may strike and creates skill and effect objects from their
 * templates. HitFx draws a random effect and creates it through Emit, but checks for the template
 * first, so missing effect art stays silent while Emit itself logs the lack. Emit reports failure
 * as null, so its callers have to test the result.
 */
#include "battle/attacks/SkillUtil.h"

#include <string>

#include "battle/characters/MainCharacter.h"
#include "board/ItemType.h"
#include "board/ContentPoolable.h"
#include "core/EnumUtil.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/physics/Collider2D.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace game {

// The nearest MainCharacter on the way up decides: if it is not on the enemy side the search ends
// with null, even if an enemy sits higher in the hierarchy.
MainCharacter* SkillUtil::EnemyOf(const engine::Collider2D& other) {
    for (engine::Transform* t = &other.transform(); t; t = t->parent()) {
        if (auto* unit = t->gameObject().GetComponent<MainCharacter>())
            return unit->characterSide == CharacterSide::Enemy ? unit : nullptr;
    }
    return nullptr;
}

std::vector<MainCharacter*> SkillUtil::LiveEnemies() {
    return ILiveContent::GetAll<MainCharacter>(
        [](MainCharacter& u) { return u.characterSide == CharacterSide::Enemy && u.hp() > 0; });
}

void SkillUtil::HitFx(const MainCharacter& unit) {
    const auto& fx = ItemType::listHitFx();
    if (fx.empty()) return;
    ItemID id = fx[engine::Random::Range(0, static_cast<int>(fx.size()))];
    // Not every run carries effect art (tests, tools): a missing effect is simply not shown.
    if (!Content::GetPrefab<Item>([id](Item& i) { return i.id == id; })) return;
    Item* item = Emit(id);
    // Emit can still fail after the template check, when the copy itself throws a ContentError.
    if (!item) return;
    item->transform().SetPosition(unit.transform().position() + engine::Vec3{0, 1.5f, 0});
    item->transform().SetLocalScale({1.5f, 1.5f, 1.5f});
}

Item* SkillUtil::Emit(ItemID id) {
    Item* tmpl = Content::GetPrefab<Item>([id](Item& i) { return i.id == id; });
    if (!tmpl) {
        engine::Log::Error("No template for ", EnumUtil::ToString(id), ": the skill object is not emitted");
        return nullptr;
    }
    // Only ContentError is turned into a log line and null; other exceptions pass through to the
    // caller.
    try {
        return Content::Emit<Item>(tmpl);
    } catch (const ContentError& e) {
        engine::Log::Error("Skill object ", EnumUtil::ToString(id), " not emitted: ", e.what());
        return nullptr;
    }
}

void SkillUtil::SortInFront(engine::SkeletonAnimation& skeleton, float y) {
    skeleton.sortingLayerName = "Character";
    // A lower y gives a higher order, so objects nearer the bottom are drawn in front: y = 2.5
    // gives 976, y = -1 gives 1011.
    skeleton.sortingOrder = static_cast<int>((100 - y) * 10) + 1;
}

float SkillUtil::ClipLength(const engine::SkeletonAnimation& skeleton, const char* clip) {
    const engine::Skeleton* s = skeleton.skeleton();
    if (!s) return 0;
    const engine::Animation* a = s->data().FindAnimation(clip);
    return a ? a->duration : 0;
}

}  // namespace game
