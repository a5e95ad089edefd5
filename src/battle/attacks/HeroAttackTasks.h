#pragma once
// Hero-specific attacks: tasks of priority Attack that replace the standard attack of some units,
// each with its own projectile or strike. All share the standard attack's loop: take the nearest
// living opponent and face it; then, while both stand and the target is within the attack
// variant's range: play the attack, wait for its hit moment, release, wait out the rest, play an
// idle and wait its length.
//
//   I_AttackTask     homing missile (I_Bullet); a melee unit strikes instead
//   JokerAttackTask  three shots: straight at the target and 20 degrees to either side
//   LAttackTask      the shot appears over the hand as the attack starts and flies at the hit
//   V_AttackTask     a sweeping laser beam (LaserLineRender) that ticks dmg / 3
//   W_AttackTask     a piercing shot (W_Bullet) that hits every opponent on its path for dmg / 2
//   ThorAttackTask   a charge-up at the weapon, then lightning on the target (ThorBullet)

#include <cstdint>
#include <string>

#include "battle/characters/CharacterTask.h"
#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace game {

class AnimData;
class Bullet;

// What the hero attacks have in common: hand bones, the damage of the attack in progress and the
// hit handler their projectiles call.
class HeroAttackTask : public CharacterTask {
public:
    std::string boneTay, boneTayXuong;
    int32_t dmg = 0;

    // Deals dmg to the unit a projectile touched, unless it is dying already.
    virtual void OnHit(MainCharacter& unit);

protected:
    HeroAttackTask() { priority = TaskPriority::Attack; }
    HeroAttackTask(const HeroAttackTask&) = default;

    // Target = the nearest living opponent, faced; false when there is none.
    bool TakeTarget();
    // Whether the target is gone or out of the variant's range.
    bool OutOfRange(const AnimData& variant) const;
    // The first variant of the unit's Attack info (the one shot from the low hand).
    const AnimData* FirstAttackVariant() const;
    // World position of a hand bone (the unit's position without an animation module).
    engine::Vec3 BonePos(const std::string& bone) const;
    // A handler that reaches this task only while it exists.
    std::function<void(MainCharacter&)> Handler();
    // Emits the definition's projectile as a Bullet at `at`, or null when it is not one.
    Bullet* EmitBullet(engine::Vec3 at) const;
    // The end of one attack: wait out the clip's `rest`, then play the idle variant once and wait for it.
    engine::Generator<TaskYield> RestThenIdle(float rest, AnimData* idle, float idleTimeScale = 1);
};

class I_AttackTask : public engine::ComponentT<I_AttackTask, HeroAttackTask> {
public:
    engine::Generator<TaskYield> Doing() override;
};

class JokerAttackTask : public engine::ComponentT<JokerAttackTask, HeroAttackTask> {
public:
    // The turns of the three shots about the screen axis.
    static constexpr float kSpread[3] = {0, 20, -20};
    engine::Generator<TaskYield> Doing() override;
    // dir turned by deg degrees about the screen axis.
    static engine::Vec3 Turn(engine::Vec3 dir, float deg);
};

class LAttackTask : public engine::ComponentT<LAttackTask, HeroAttackTask> {
public:
    engine::Generator<TaskYield> Doing() override;
    // A shot emitted but not fired when the task is cut short goes back to its pool.
    void Done() override;

private:
    engine::Ref<Bullet> pending_;
};

class V_AttackTask : public engine::ComponentT<V_AttackTask, HeroAttackTask> {
public:
    engine::Generator<TaskYield> Doing() override;
};

class W_AttackTask : public engine::ComponentT<W_AttackTask, HeroAttackTask> {
public:
    engine::Generator<TaskYield> Doing() override;
    // Half the attack's damage (integer division) to every unit the shot touches.
    void OnHit(MainCharacter& unit) override;
};

class ThorAttackTask : public engine::ComponentT<ThorAttackTask, HeroAttackTask> {
public:
    // The weapon bone, where the charge-up shows.
    std::string boneVk;
    engine::Generator<TaskYield> Doing() override;
    // The charge-up goes when the task is cut short.
    void Done() override;

private:
    void RemoveCharge();
    engine::Ref<Item> charge_;
};

}  // namespace game
