/*
 * Steers a pooled missile from its start to a target that may move, along a path bent by random
 * noise. Fire stores the target, side, impact and handler, then starts Flight, which sets the
 * position each frame. Two events end it early: touching an opposing unit, which calls the
 * handler, or losing the target, which bursts it without damage. Both paths return it to the pool,
 * where OnDespawn clears what the flight stored.
 */
#include "battle/attacks/I_Bullet.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/attacks/AttackUtil.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/physics/Collider2D.h"

namespace game {

void I_Bullet::Initialize() {
    isHit = false;
    OnHit = nullptr;
    root.Reset();
    target.Reset();
    Item::Initialize();
}

void I_Bullet::OnDespawn() {
    OnHit = nullptr;
    root.Reset();
    target.Reset();
    Item::OnDespawn();
}

void I_Bullet::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    root.Reset();
    target.Reset();
}

void I_Bullet::Fire(MainCharacter& shooter, MainCharacter& aimedAt, HitHandler onHit) {
    root = engine::Ref<MainCharacter>(&shooter);
    target = engine::Ref<MainCharacter>(&aimedAt);
    OnHit = std::move(onHit);
    shooterSide_ = shooter.characterSide;
    shooterImpact_ = shooter.dataSave ? shooter.dataSave->bulletDestroy : ItemID::None;
    isHit = false;
    StopRoutine(flight_);
    flight_ = StartRoutine(Flight());
}

engine::Routine I_Bullet::Flight() {
    const engine::Vec3 s = transform().position();
    // Drawn once per flight, so the path bends smoothly and does not jitter from frame to frame.
    const engine::Vec2 n{engine::Random::Range(MinNoise.x, MaxNoise.x), engine::Random::Range(MinNoise.y, MaxNoise.y)};
    MainCharacter* t = target.Get();
    const engine::Vec3 launch = (t ? AttackUtil::Belly(*t) : s) - s;
    // Sideways: the launch direction crossed with the screen axis.
    engine::Vec3 side{launch.y, -launch.x, 0};
    const float sideLen = side.Length();
    side = sideLen > 0 ? side / sideLen : engine::Vec3{};
    // Set from the launch direction and kept for the whole flight: a launch straight up gives 90 -
    // 90 = 0.
    const float angle = std::atan2(launch.y, launch.x) * 57.29578f - 90.0f;
    float time = 0;
    for (;;) {
        t = target.Get();
        transform().SetRotation(angle);
        if (t) {
            const engine::Vec3 belly = AttackUtil::Belly(*t);
            const float c = noiseCurve.Evaluate(time);
            const float u = std::clamp(time, 0.0f, 1.0f);
            // The line runs from the fixed start to where the belly is now, which is what makes
            // the missile home. Halfway, a belly at x = 10 puts it at 5 from a start of 0; if the
            // belly has moved to 12, at 6.
            engine::Vec3 p = s + (belly - s) * u;
            p.x += n.x * side.x * c;
            p.y += n.y * side.y * c;
            p.z = s.z + (belly.z - s.z) * u + n.x * c;
            transform().SetPosition(p);
        }
        if (!t || t->hp() <= 0) {
            Burst();
            co_return;
        }
        // time is the fraction of the flight, not seconds: a speed of 2 completes it in half a
        // second, whatever the distance.
        time += engine::Time::deltaTime() * speed;
        // At the end of its flight the missile rests on the target until its lifetime ends.
        if (time >= 1) co_return;
        co_await engine::NextFrame();
    }
}

// Used when the target is gone or has no health left, so the handler is not called. A None impact
// shows no effect here.
void I_Bullet::Burst() {
    AttackUtil::EmitItem(shooterImpact_, transform().position());
    AudioAssistant::PlaySound("RocketExplosion");
    if (isRegistered()) Kill();
}

void I_Bullet::OnTriggerEnter2D(engine::Collider2D& other) {
    MainCharacter* unit = other.gameObject().GetComponent<MainCharacter>();
    // Any opposing unit in the way takes the hit, not just the target.
    if (!unit || !root || unit->characterSide == shooterSide_ || isHit) return;
    isHit = true;
    if (auto handler = OnHit) handler(*unit);
    AttackUtil::EmitItem(AttackUtil::ImpactOf(shooterImpact_), transform().position());
    AudioAssistant::PlaySound("RocketExplosion");
    // The handler may already have led to this missile being pooled, so it is killed only while
    // still registered.
    if (isRegistered()) Kill();
}

}  // namespace game
