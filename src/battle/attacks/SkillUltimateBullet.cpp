/*
 * Flies a projectile along a fixed direction until it reaches its target's height, then lets it
 * linger and ends it. Fire stores the hit handler, Move advances position and scale frame by frame
 * as a coroutine, and OnContact reports the units touched on the way. The handler is cleared on
 * initialising and on despawning, so a reused bullet never calls the one from an earlier shot.
 */
#include "battle/attacks/SkillUltimateBullet.h"

#include <algorithm>
#include <cmath>

#include "battle/characters/MainCharacter.h"
#include "platform/Time.h"
#include "platform/tween/Tweens.h"

namespace game {

void SkillUltimateBullet::Initialize() {
    Bullet::Initialize();
    hit = false;
    onHit = nullptr;
}

void SkillUltimateBullet::OnDespawn() {
    onHit = nullptr;
    Bullet::OnDespawn();
}

void SkillUltimateBullet::Fire(MainCharacter& shooter, engine::Vec3 dir, HitHandler handler,
                               std::function<void()> onDespawn, MainCharacter* aimedAt) {
    // Copied before the base call, which moves the handler away; in the other order onHit could
    // end up empty.
    onHit = handler;
    Bullet::Fire(shooter, dir, std::move(handler), std::move(onDespawn), aimedAt);
}

// Straight down (0, -1, 0) gives acos(0) = 90, less 90, so no turn; along +x gives -90. A zero
// vector also gives -90. The clamp keeps rounding from pushing acos out of its domain, which would
// return NaN.
float SkillUltimateBullet::ArtAngle(engine::Vec3 dir) {
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    float alpha = 0;
    if (len >= 1e-15f) alpha = std::acos(std::clamp(dir.x / len, -1.0f, 1.0f)) * 57.29578f;
    return alpha - 90;
}

engine::Routine SkillUltimateBullet::Move(engine::Vec3 dir) {
    isHit = false;
    transform().SetRotation(transform().rotation() + ArtAngle(dir));
    const float goal = scaleMax;
    float clock = 0;
    float lastGap = 0;
    co_await engine::NextFrame();
    for (;;) {
        MainCharacter* t = target.Get();
        if (!t) break;
        const float gap = transform().position().y - t->transform().position().y;
        if (std::fabs(gap) <= 0.1f) break;
        // A fast fall can step over the 0.1 band: having passed the target's height ends it too.
        if (clock > 0 && (gap > 0) != (lastGap > 0)) break;
        // Kept for the sign test above, which the first pass skips because no earlier gap exists.
        // From 0.15 above the target, a step of 0.3 lands at -0.15: outside the band, but the
        // changed sign ends the flight.
        lastGap = gap;
        const float dt = engine::Time::deltaTime();
        clock += dt;
        engine::Vec3 s = transform().localScale();
        // Snaps to the goal once the rest fits into one step, so the scale cannot swing around it.
        // At 1.5 per second, growing from 1 to 1.6 takes 0.4 s.
        auto towards = [&](float v) {
            float step = scaleSpeed * dt;
            return std::fabs(goal - v) <= step ? goal : v + (goal > v ? step : -step);
        };
        transform().SetLocalScale({towards(s.x), towards(s.y), towards(s.z)});
        transform().SetPosition(transform().position() + dir * velocity.Evaluate(clock));
        co_await engine::NextFrame();
    }
    hit = true;
    co_await engine::WaitSeconds(waitDestroy);
    // The bullet may have been ended by something else during the wait, so it is killed only while
    // still registered.
    if (isRegistered()) Kill();
}

void SkillUltimateBullet::Scale(float endValue, float duration) {
    engine::Tweens::Scale(transform(), endValue, duration);
}

void SkillUltimateBullet::OnContact(MainCharacter& unit) {
    // Called through a copy: if the handler makes this bullet despawn, OnDespawn clears onHit,
    // which must not destroy the function while it runs.
    if (auto handler = onHit) handler(unit);
}

}  // namespace game
