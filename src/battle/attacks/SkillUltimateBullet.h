#pragma once
// SkillUltimateBullet: the ultimate's projectile, a Bullet that falls from above its target,
// growing towards scaleMax, moving `velocity`(time since launch) world units each frame (per frame,
// not per second). It hits every opponent it passes through, once per contact, never stops at
// one and leaves no impact; once within 0.1 of its target's height (or without a target) it
// lingers 0.8 s and returns to its pool.

#include "battle/attacks/Bullet.h"
#include "battle/attacks/FloatCurve.h"

namespace game {

class SkillUltimateBullet : public engine::ComponentT<SkillUltimateBullet, Bullet> {
public:
    float scaleSpeed = 1.5f;
    float scaleMax = 1.6f;
    HitHandler onHit;
    FloatCurve velocity{{{0, 0.12f}, {0.5f, 0.3f}}};
    bool hit = false;
    float waitDestroy = 0.8f;

    void Fire(MainCharacter& shooter, engine::Vec3 dir, HitHandler handler, std::function<void()> onDespawn,
              MainCharacter* aimedAt) override;
    engine::Routine Move(engine::Vec3 dir) override;
    // Tweens the local scale to endValue over duration seconds.
    void Scale(float endValue, float duration);
    // The turn of the art for a flight direction: (unsigned angle to the x axis) - 90 degrees.
    static float ArtAngle(engine::Vec3 dir);

    void Initialize() override;
    void OnDespawn() override;

protected:
    void OnContact(MainCharacter& unit) override;
};

}  // namespace game
