#pragma once
// Bullet: the standard projectile of ranged attacks. A pooled item emitted by its id (the
// shooter definition's bulletID) and placed at its start; Fire sends it in a straight line at
// `speed` units per second. On touching the first unit of the other side it calls the handler
// given at firing (which deals the damage), leaves the impact effect and returns to its pool.
// A shot that hits nothing goes back through its pooled lifetime (autoKill + liveTime).
//
//     auto* b = AttackUtil::EmitItem(def.bulletID, hand)->GetComponent<Bullet>();
//     b->Fire(shooter, belly - hand, [](MainCharacter& u) { ... }, nullptr, target);
//
// W_Bullet pierces: every opponent it touches is handled, each once per contact, and it flies
// on. BulletTrailManager switches a projectile's trail object on and off.

#include <functional>

#include "board/CharacterSide.h"
#include "board/ItemID.h"
#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"

namespace game {

class MainCharacter;

class Bullet : public engine::ComponentT<Bullet, Item> {
public:
    using HitHandler = std::function<void(MainCharacter&)>;

    float speed = 10;
    engine::Ref<MainCharacter> root;
    // Stored for subclasses; the straight flight does not steer.
    engine::Ref<MainCharacter> target;
    HitHandler OnHit;
    engine::Vec3 direction;
    bool isHit = false;

    // Called right after emission and placement. dir need not be normalised (a zero dir leaves
    // the shot in place); onDespawn, when given, runs once when the shot returns to its pool.
    virtual void Fire(MainCharacter& shooter, engine::Vec3 dir, HitHandler onHit, std::function<void()> onDespawn,
                      MainCharacter* aimedAt);
    // The flight, one step per frame, until the shot is pooled.
    virtual engine::Routine Move(engine::Vec3 dir);

    void Initialize() override;
    void OnDespawn() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void RemapRefs(const engine::RefRemap& remap) override;

    // The shooter's side, identifier and impact effect as they were at firing (a pooled shooter
    // may be reused before its shot lands).
    CharacterSide shooterSide() const { return shooterSide_; }

protected:
    // A unit of the other side was touched (the shooter still exists, the shot has not hit yet).
    virtual void OnContact(MainCharacter& unit);
    // Turns the art to the flight angle (degrees) less an art offset.
    void FaceAlong(engine::Vec3 dir, float artOffsetDeg);
    // Leaves the shooter's impact effect where the shot is.
    void EmitImpact();

    CharacterSide shooterSide_ = CharacterSide::Player;
    ItemID shooterId_ = ItemID::None;
    ItemID shooterImpact_ = ItemID::None;
    engine::RoutineHandle flight_;
};

// The piercing shot: flies like Bullet (its art points up) and never stops at a unit.
class W_Bullet : public engine::ComponentT<W_Bullet, Bullet> {
public:
    engine::Routine Move(engine::Vec3 dir) override;

protected:
    void OnContact(MainCharacter& unit) override;
};

// Switches a projectile's trail on and off; a template binds them to its spawn and despawn.
class BulletTrailManager : public engine::ComponentT<BulletTrailManager> {
public:
    engine::Ref<engine::SceneObject> trail;
    void EnableTrail();
    void DisableTrail();
    void RemapRefs(const engine::RefRemap& remap) override { remap.Remap(trail); }
};

}  // namespace game
