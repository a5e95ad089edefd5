#pragma once
// The standard unit tasks. Rotation tasks (wait-for-start, idle, move, attack, blink, return) take
// turns in the scheduler's queue; hit, stun, die and end-game are triggers pushed by events.
// Every wait is on game time.

#include <optional>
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

// Walks a melee unit to attackRange - 0.5 from the nearest opponent; ranged units stay. Units
// that share a target spread around it: each takes the first free spot at that distance, level
// with the target first, then above and below it, on its own side first.
class CharacterMoveTask : public engine::ComponentT<CharacterMoveTask, CharacterTask> {
public:
    float moveSpeed = 3;
    float attackRange = 0;  // carried; the stand-off comes from the attack variant
    // The spot this unit walks to, relative to its target; set while the task runs.
    std::optional<engine::Vec3> spot;

    // Spots around a target, as angles from the level line (degrees), in the order they are taken.
    static constexpr float kSpotAngles[] = {0, 40, -40, 75, -75};
    // A spot with an ally nearer than this is taken.
    static constexpr float kSpotSpacing = 0.45f;

    CharacterMoveTask() { priority = TaskPriority::Move; }
    engine::Generator<TaskYield> Doing() override;
    void Done() override;
    // The spot for self at standOff from t, relative to t: the first one no ally holds (an ally
    // walking to t holds its own spot, any other ally the ground it stands on), else the one
    // farthest from every ally.
    static engine::Vec3 ChooseSpot(const MainCharacter& self, const MainCharacter& t, float standOff);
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
