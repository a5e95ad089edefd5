#pragma once
// Small helpers shared by the projectiles and attack tasks.

#include "board/CharacterSide.h"
#include "board/ItemID.h"
#include "board/ContentPoolable.h"
#include "platform/Math.h"

namespace game {

class MainCharacter;

namespace AttackUtil {

// A live copy of the pooled template with that id placed at `position`, or null when the content
// has none (an effect that is not authored shows nothing; ids never fall back to another item).
Item* EmitItem(ItemID id, engine::Vec3 position);
// The component T of a just-made item, or null; an item without one goes straight back to its
// pool (a copy of the wrong kind must not linger unseen).
template <class T>
T* Take(Item* item) {
    if (!item) return nullptr;
    if (T* c = item->GetComponent<T>()) return c;
    item->Kill();
    return nullptr;
}
// EmitItem, then Take<T>.
template <class T>
T* EmitAs(ItemID id, engine::Vec3 position) {
    return Take<T>(EmitItem(id, position));
}
// Where shots and skills aim at a unit: its belly bone, else its position.
engine::Vec3 Belly(const MainCharacter& unit);
// The impact effect of a shooter: its definition's bulletDestroy, or one of the two standard
// impacts with equal chance (an integer from 0 to 99: below 50 gives the first).
ItemID ImpactOf(ItemID bulletDestroy);
// The living unit of that side nearest to `from` (straight-line distance), or null.
MainCharacter* NearestLiving(CharacterSide side, engine::Vec3 from);
// Straight-line distance in x, y and z.
float Distance(engine::Vec3 a, engine::Vec3 b);
// The layer of the units of a side (the board puts them there).
int UnitLayer(CharacterSide side);
// The side a shooter of `side` fights.
CharacterSide Opponent(CharacterSide side);
// The layer of every projectile: it meets the unit layers only.
int ProjectileLayer();

}  // namespace AttackUtil

}  // namespace game
