/*
 * Flies pooled shots in a straight line and turns their first contact with an opposing unit into a
 * handler call, an impact effect and a return to the pool. Fire stores the shooter's data and
 * starts Move, which steps the position each frame, while OnTriggerEnter2D filters contacts and
 * passes them to OnContact. The piercing variant replaces Move and OnContact but shares the rest.
 * Initialize and OnDespawn both clear the references and the handler, so Fire has to come after
 * emission.
 */
#include "battle/attacks/Bullet.h"

#include <cmath>

#include "battle/attacks/AttackUtil.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/MainCharacter.h"
#include "platform/Time.h"
#include "platform/physics/Collider2D.h"
#include "platform/tween/Tweens.h"

namespace game {

namespace {
constexpr float kRadToDeg = 57.29578f;
}

void Bullet::Initialize() {
    isHit = false;
    OnHit = nullptr;
    root.Reset();
    target.Reset();
    direction = {};
    Item::Initialize();
}

void Bullet::OnDespawn() {
    // Reused objects are not cleared by the pool: nothing of this flight may reach the next.
    OnHit = nullptr;
    root.Reset();
    target.Reset();
    engine::Tweens::Kill(gameObject());
    Item::OnDespawn();
}

// Both units belong to one flight and are set by Fire, so they are dropped here instead of being
// remapped.
void Bullet::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    root.Reset();
    target.Reset();
}

void Bullet::Fire(MainCharacter& shooter, engine::Vec3 dir, HitHandler onHit, std::function<void()> onDespawn,
                  MainCharacter* aimedAt) {
    root = engine::Ref<MainCharacter>(&shooter);
    target = engine::Ref<MainCharacter>(aimedAt);
    OnHit = std::move(onHit);
    shooterSide_ = shooter.characterSide;
    shooterId_ = shooter.id;
    // None is kept as it is; ImpactOf picks a standard impact for it when the shot lands.
    shooterImpact_ = shooter.dataSave ? shooter.dataSave->bulletDestroy : ItemID::None;
    float len = dir.Length();
    direction = len <= 0.00001f ? engine::Vec3{} : dir / len;
    if (onDespawn) OnDespawnEvent.AddListener(this, "fire", [f = std::move(onDespawn)] { f(); });
    // A flight still running is stopped first, or two routines would move the shot in the same
    // frame. Move is virtual, so a subclass flies its own way from here.
    StopRoutine(flight_);
    flight_ = StartRoutine(Move(direction));
}

void Bullet::FaceAlong(engine::Vec3 dir, float artOffsetDeg) {
    // atan2 gives 90 degrees for a direction of (0, 1); with an offset of 90 the rotation is 0, so
    // art drawn pointing up stays unturned.
    transform().SetRotation(std::atan2(dir.y, dir.x) * kRadToDeg - artOffsetDeg);
}

engine::Routine Bullet::Move(engine::Vec3 dir) {
    isHit = false;
    // That unit's projectile art points up.
    FaceAlong(dir, shooterId_ == ItemID::U ? 90.0f : 0.0f);
    for (;;) {
        transform().SetPosition(transform().position() + dir * (speed * engine::Time::deltaTime()));
        co_await engine::NextFrame();
    }
}

void Bullet::OnTriggerEnter2D(engine::Collider2D& other) {
    MainCharacter* unit = other.gameObject().GetComponent<MainCharacter>();
    // isHit stops a second contact in the same flight from dealing damage again, and a shooter
    // that no longer resolves makes the shot harmless.
    if (!unit || !root || unit->characterSide == shooterSide_ || isHit) return;
    OnContact(*unit);
}

void Bullet::OnContact(MainCharacter& unit) {
    // The handler may kill units (and so pool them): keep this shot's state first.
    isHit = true;
    // The handler is copied before the call because OnDespawn clears OnHit, which would destroy
    // the function while it runs if the call led to this shot being pooled.
    if (auto handler = OnHit) handler(unit);
    EmitImpact();
    Kill();
}

void Bullet::EmitImpact() {
    AttackUtil::EmitItem(AttackUtil::ImpactOf(shooterImpact_), transform().position());
}

// ---- piercing shot ----

engine::Routine W_Bullet::Move(engine::Vec3 dir) {
    isHit = false;
    FaceAlong(dir, 90.0f);
    for (;;) {
        transform().SetPosition(transform().position() + dir * (speed * engine::Time::deltaTime()));
        co_await engine::NextFrame();
    }
}

// isHit stays false and there is no Kill, so OnTriggerEnter2D keeps letting further units through.
void W_Bullet::OnContact(MainCharacter& unit) {
    if (auto handler = OnHit) handler(unit);
    EmitImpact();
}

// ---- trail ----

void BulletTrailManager::EnableTrail() {
    if (engine::SceneObject* t = trail.Get()) t->SetActive(true);
}

void BulletTrailManager::DisableTrail() {
    if (engine::SceneObject* t = trail.Get()) t->SetActive(false);
}

}  // namespace game
