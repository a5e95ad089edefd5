/*
 * Deals a single round of area damage around its own position at the moment SetRoot is called. The
 * object therefore has to be placed first; moving it later changes nothing.
 */
#include "battle/attacks/ThorBullet.h"

#include "battle/attacks/AttackUtil.h"
#include "battle/characters/CharacterDataModule.h"
#include "battle/characters/MainCharacter.h"

namespace game {

// The fraction is cut off: 100 becomes 66, and 1 becomes 0.
int32_t ThorBullet::BlastDamage(int32_t dmg) {
    return static_cast<int32_t>(static_cast<double>(dmg) / 1.5);
}

void ThorBullet::SetRoot(MainCharacter& shooter, const AnimData& animData) {
    root = engine::Ref<MainCharacter>(&shooter);
    animDmg = animData.dmg;
    animDirection = animData.direction;
    const engine::Vec3 at = transform().position();
    const CharacterSide side = shooter.characterSide;
    const int32_t dmg = BlastDamage(animDmg);
    for (MainCharacter* u : ILiveContent::GetAll<MainCharacter>()) {
        if (u->characterSide == side || u->GetState() == BaseCharacter::State::Die) continue;
        if (!u->gameObject().activeInHierarchy()) continue;
        // Only a greater distance is skipped, so a unit exactly on the radius is still hit.
        if (AttackUtil::Distance(u->transform().position(), at) > explosionRadius) continue;
        u->GetHit(&shooter, dmg, animDirection, nullptr, {});
    }
}

void ThorBullet::OnDespawn() {
    root.Reset();
    Item::OnDespawn();
}

void ThorBullet::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    // Reset instead of remapped: a copy gets its shooter from its own SetRoot call.
    root.Reset();
}

}  // namespace game
