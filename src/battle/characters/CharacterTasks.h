#pragma once
// The standard unit tasks. Rotation tasks (wait-for-start, idle, move, attack, blink, return) take
// turns in the scheduler's queue; hit, stun, die and end-game are triggers pushed by events.
// Every wait is on game time.

#include <string>

#include "battle/characters/CharacterTask.h"

namespace game {

class AnimData;

// Keeps the unit idle while the player's battle skills play at the start.
class CharacterWaitForStart : public engine::ComponentT<CharacterWaitForStart, CharacterTask> {
public:
    CharacterWaitForStart() {
        priority = TaskPriority::Wait;
        loop = false;
    }
    engine::Generator<TaskYield> Doing() override;
};

class CharacterIdleTask : public engine::ComponentT<CharacterIdleTask, CharacterTask> {
public:
    CharacterIdleTask() { priority = TaskPriority::Idle; }
    engine::Generator<TaskYield> Doing() override;
};

// Walks a melee unit to attackRange - 0.5 in front of the nearest opponent; ranged units stay.
class CharacterMoveTask : public engine::ComponentT<CharacterMoveTask, CharacterTask> {
public:
    float moveSpeed = 3;
    float attackRange = 0;  // carried; the stand-off comes from the attack variant
    CharacterMoveTask() { priority = TaskPriority::Move; }
    engine::Generator<TaskYield> Doing() override;
};

// The standard attack: melee strikes at the hit moment, ranged units fire a shot from the hand.
class CharacterAttackTask : public engine::ComponentT<CharacterAttackTask, CharacterTask> {
public:
    // Bone names: the shot's start (boneTayXuong with the first variant) and the charge-up point.
    std::string boneTay, boneTayXuong, boneTu;
    int32_t dmg = 0;
    CharacterAttackTask() { priority = TaskPriority::Attack; }
    engine::Generator<TaskYield> Doing() override;
    // Called by the shot when it reaches a unit.
    void OnHit(MainCharacter& hitCharacter);
};

class CharacterHitTask : public engine::ComponentT<CharacterHitTask, CharacterTask> {
public:
    CharacterHitTask() {
        priority = TaskPriority::Hit;
        loop = false;
    }
    engine::Generator<TaskYield> Doing() override;
    // A new hit restarts a running one.
    bool CanTrigger(const CharacterTask& triggerTask) const override {
        return triggerTask.priority >= priority;
    }
};

class CharacterStunTask : public engine::ComponentT<CharacterStunTask, CharacterTask> {
public:
    float stunDuration = 3;
    CharacterStunTask() {
        priority = TaskPriority::Stun;
        loop = false;
    }
    void SetData(float duration) { stunDuration = duration; }
    engine::Generator<TaskYield> Doing() override;
    // Also restores normal speed, so a stun cut short by death leaves no slowed unit.
    void Done() override;
};

class CharacterDieTask : public engine::ComponentT<CharacterDieTask, CharacterTask> {
public:
    AnimDirection attackDirection = AnimDirection::Len;
    const AnimData* animData = nullptr;
    CharacterDieTask() {
        priority = TaskPriority::Die;
        loop = false;
    }
    void SetAttackDirection(AnimDirection d) { attackDirection = d; }
    void Setup(MainCharacter& owner) override;
    engine::Generator<TaskYield> Doing() override;
    // Returns the unit to its pool, once per death.
    void Done() override;

private:
    bool returned_ = false;
};

class CharacterEndGameTask : public engine::ComponentT<CharacterEndGameTask, CharacterTask> {
public:
    CharacterEndGameTask() {
        priority = TaskPriority::Win;
        loop = false;
    }
    engine::Generator<TaskYield> Doing() override;
};

// A short hop up or down (blink).
class CharacterTocBienTask : public engine::ComponentT<CharacterTocBienTask, CharacterTask> {
public:
    float y = 0.3f;
    CharacterTocBienTask() { priority = TaskPriority::TocBien; }
    engine::Generator<TaskYield> Doing() override;
};

class CharacterReturnTask : public engine::ComponentT<CharacterReturnTask, CharacterTask> {
public:
    CharacterReturnTask() { priority = TaskPriority::TocBien; }
    engine::Generator<TaskYield> Doing() override;
};

}  // namespace game
