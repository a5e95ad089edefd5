#pragma once
// The unit's special moves in its rotation. The skill task (priority Skill) throws the unit's
// projectile once or twice with its Skill animation; the ultimate (priority Ultimate) calls the
// definition's ultimateBullet down from 15 units above the target with the Ultimate animation,
// again and again while both stand. Each takes the nearest living opponent as its target when it
// starts (as every attack does) and ends at once when there is none. A unit facing Left or Right
// uses the Len variant.

#include <string>

#include "battle/characters/CharacterTask.h"
#include "platform/Math.h"

namespace game {

class AnimData;

class CharacterSkillTask : public engine::ComponentT<CharacterSkillTask, CharacterTask> {
public:
    std::string boneTay;
    AnimData* animSkill = nullptr;

    CharacterSkillTask() { priority = TaskPriority::Skill; }
    engine::Generator<TaskYield> Doing() override;
    void OnHit(MainCharacter& unit);
    void RemapRefs(const engine::RefRemap& remap) override;
};

class CharacterUltimateSkill : public engine::ComponentT<CharacterUltimateSkill, CharacterTask> {
public:
    AnimData* animUltimate = nullptr;
    // How far above the target the projectile appears.
    static constexpr float kDropHeight = 15;

    CharacterUltimateSkill() { priority = TaskPriority::Ultimate; }
    engine::Generator<TaskYield> Doing() override;
    void OnHit(MainCharacter& unit);
    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
