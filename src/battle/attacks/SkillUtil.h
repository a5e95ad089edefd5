#pragma once
// What the player's battle skills share: who counts as a target, the hit effect shown where a
// skill strikes, emission by identifier and the sorting in front of every unit.

#include <vector>

#include "board/ItemID.h"
#include "platform/Math.h"

namespace engine {
class Collider2D;
class SceneObject;
class SkeletonAnimation;
}  // namespace engine

namespace game {

class Item;
class MainCharacter;

struct SkillUtil {
    // The enemy-side unit that owns the collider (on its object or an ancestor), or null.
    static MainCharacter* EnemyOf(const engine::Collider2D& other);
    // Live enemy-side units whose hit points are above 0, in registration order.
    static std::vector<MainCharacter*> LiveEnemies();
    // One of the hit effects at random, 1.5 above the unit, scale 1.5 (nothing without templates).
    static void HitFx(const MainCharacter& unit);
    // A live copy of the first template with that identifier; null (and a log line) when no
    // template has it, so a missing template never emits something else.
    static Item* Emit(ItemID id);
    // Sorting layer "Character", order trunc((100 - y) * 10) + 1: in front of every unit.
    static void SortInFront(engine::SkeletonAnimation& skeleton, float y);
    // Length of a skeleton's clip by name (0 when unknown or without data).
    static float ClipLength(const engine::SkeletonAnimation& skeleton, const char* clip);
};

}  // namespace game
