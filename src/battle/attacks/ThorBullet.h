#pragma once
// ThorBullet: the lightning strike. Emitted at its target's position; SetRoot at once damages
// every living opponent of root within explosionRadius of the strike by the attack's damage / 1.5.
// The bolt's look and lifetime are its template's.

#include <cstdint>

#include "battle/characters/AnimID.h"
#include "board/ContentPoolable.h"
#include "platform/scene/Ref.h"

namespace game {

class MainCharacter;
class AnimData;

class ThorBullet : public engine::ComponentT<ThorBullet, Item> {
public:
    float explosionRadius = 1.5f;
    // The attack variant it was cast with (its damage and direction, as they were then).
    int32_t animDmg = 0;
    AnimDirection animDirection = AnimDirection::Len;
    engine::Ref<MainCharacter> root;

    void SetRoot(MainCharacter& shooter, const AnimData& animData);
    // The damage each unit in the blast takes: trunc(dmg / 1.5).
    static int32_t BlastDamage(int32_t dmg);

    void OnDespawn() override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
