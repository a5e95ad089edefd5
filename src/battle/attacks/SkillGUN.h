#pragma once
// The battle gun and its shots.
//
// SkillGUN rolls in from the left under the aimed column, fires a GUN_Bullet shell from its muzzle
// bone at the clip's shot moment and rolls away to exitX, then returns to its pool.
// GUN_Bullet rises straight up the column; on the first enemy it touches it strikes, bursts into
// bulletNumbers GUN_Spread_Bullet shots (a fan from -90 to +90 degrees around its heading, each
// with an equal share of the damage, none of which can strike that enemy again) and returns to its
// pool. GUN_Spread_Bullet flies straight until it strikes one enemy.

#include <cstdint>
#include <string>
#include <vector>

#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"

namespace engine {
class SkeletonAnimation;
}

namespace game {

class MainCharacter;

class SkillGUN : public engine::ComponentT<SkillGUN, Item> {
public:
    // When clip "2" lets the shell go.
    static constexpr float kShotMoment = 0.725f;

    engine::Ref<engine::SkeletonAnimation> anim;
    std::string boneSung = "Sung";  // the muzzle bone
    float animDuration = 1;
    engine::Vec3 firePos;
    float exitX = 15;  // the launcher sets it for the board's scale
    int32_t dmg = 0;

    // Stores the damage and the aimed world point, writes the screen's wait and starts the run.
    void SetData(int32_t damage, engine::Vec3 target, float& duration);

    void OnDespawn() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Run();
    engine::Vec3 Muzzle() const;
};

class GUN_Bullet : public engine::ComponentT<GUN_Bullet, Item> {
public:
    float speed = 10;  // carried: the rise is a fixed two-second tween
    int bulletNumbers = 5;
    int32_t dmg = 0;
    engine::Vec3 dir;

    // Turn angles in degrees of the burst's shots, in emission order: +s, +2s, ... +h*s, then
    // 0, -s, -2s, ... with h = n / 2 and s = 90 / h (5 shots: +45, +90, 0, -45, -90).
    static std::vector<float> SpreadAngles(int bulletNumbers);

    // Heads for target and rises 20 units above it over two seconds (then returns unspent).
    void Shoot(int32_t damage, engine::Vec3 target);

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnDespawn() override;

private:
    void Burst(MainCharacter& hit);
    bool burst_ = false;
};

class GUN_Spread_Bullet : public engine::ComponentT<GUN_Spread_Bullet, Item> {
public:
    int speed = 20;  // units per second
    int32_t dmg = 0;
    engine::Vec3 dir;
    engine::Ref<MainCharacter> hitTarget;  // the unit the shell struck: never struck again

    void Shoot(int32_t damage, engine::Vec3 direction, MainCharacter* skip);

    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnDespawn() override;

private:
    bool spent_ = false;
};

}  // namespace game
