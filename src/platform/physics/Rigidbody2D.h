#pragma once
// Rigidbody2D: makes an object (and the colliders on it and below it) a simulated body.
//
// - Dynamic bodies fall under gravity and respond to forces and contacts; kinematic bodies move
//   only by their velocity (or by hand) and push dynamic ones; static bodies do not move.
// - After every physics step the body's position and rotation are written into the transform.
//   Moving the transform by code teleports the body at the next step (or query).
// - The mass is 1 by default whatever the collider sizes (useAutoMass computes it from the
//   colliders' densities instead).
// - Settings given while the component is not in the world (before OnEnable, on a template)
//   are used when it joins; Instantiate copies settings, not velocity.

#include <optional>

#include "platform/Math.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Component.h"

namespace engine {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
// Force: spread over the next step (velocity change = F * dt / mass). Impulse: at once (F / mass).
enum class ForceMode2D { Force, Impulse };
// Continuous: swept against moving bodies too (small fast bodies); discrete: static ones only.
enum class CollisionDetectionMode2D { Discrete, Continuous };

class Rigidbody2D : public ComponentT<Rigidbody2D> {
public:
    Rigidbody2D() = default;
    Rigidbody2D(const Rigidbody2D& other);
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void SetBodyType(RigidbodyType2D type);
    bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }

    Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degPerSecond);
    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    float mass() const;
    void SetMass(float mass);
    bool useAutoMass() const { return useAutoMass_; }
    void SetUseAutoMass(bool automatic);
    // Linear and angular damping.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool freezeRotation() const { return freezeRotation_; }
    void SetFreezeRotation(bool freeze);
    CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    // Material for attached colliders that have none of their own.
    const std::optional<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::optional<PhysicsMaterial2D> material);

    // The body's position and rotation (the transform's when not in the world).
    Vec2 position() const;
    float rotation() const;
    bool IsAwake() const;
    bool isInWorld() const { return static_cast<bool>(body_); }
    BodyId bodyId() const { return body_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    PhysicsWorld* World() const;

    // Settings (copied).
    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1;
    float mass_ = 1;
    bool useAutoMass_ = false;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    std::optional<PhysicsMaterial2D> material_;

    // Physics state (never copied). Velocities set before joining are kept for the start.
    Vec2 startVelocity_;
    float startAngularVelocity_ = 0;
    BodyId body_;
    int registry_ = -1;
    Vec3 lastPosition_;
    float lastRotation_ = 0;
};

}  // namespace engine
