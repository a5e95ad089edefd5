#pragma once
// The ice of the ICE skill.
//
// SKill_Ice_Hit is the blast over the enemy rows: it plays "Hit_skill" once, strikes every enemy
// unit 0.6 s in (SetData) and returns to its pool after `duration`. Play() shows the blast alone,
// for callers that deal the damage themselves (the start-of-battle sequence).
// Skill_ICE is the ice block on a stunned unit (emitted by the stun task as the unit's child): it
// forms, holds and breaks over the stun's duration, then returns to its pool; it goes at once when
// its unit dies (OnKillICE).

#include <cstdint>

#include "board/ContentPoolable.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"

namespace engine {
class SkeletonAnimation;
}

namespace game {

class MainCharacter;

class SKill_Ice_Hit : public engine::ComponentT<SKill_Ice_Hit, Item> {
public:
    static constexpr float kStrikeMoment = 0.6f;

    float duration = 1;
    engine::Ref<engine::SkeletonAnimation> anim;
    int32_t dmg = 0;

    // Stores the damage and starts the blast.
    void SetData(int32_t damage);
    // The blast without damage.
    void Play();

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Blast(bool strike);
};

class Skill_ICE : public engine::ComponentT<Skill_ICE, Item> {
public:
    // Freeze_End starts this long before the stun ends.
    static constexpr float kBreakLead = 0.8f;

    engine::Ref<engine::SkeletonAnimation> anim;
    engine::Ref<MainCharacter> root;  // the frozen unit
    float duration = 0;

    void SetData(MainCharacter& frozen, float stunDuration);
    // The ice goes with its unit.
    void OnKillIce(MainCharacter& unit);

    void OnDespawn() override;
    // A block still standing when its object is freed (the engine shuts down) stops listening too.
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Hold();
};

}  // namespace game
