#pragma once
// 2D colliders: BoxCollider2D and CircleCollider2D on a SceneObject.
//
// - A collider joins the physics world while it is enabled and its object active (OnEnable) and
//   leaves it on OnDisable, so pooled and deactivated objects take no part. It needs a
//   PhysicsSystem on the Engine; without one it stays inert and says so once in the log.
// - Its shape follows the object's transform: position, rotation and lossy scale (size and
//   offset scale with it; a circle takes the larger axis). Transforms moved by code are pushed
//   into physics before each step and before every query.
// - Layer = the object's layer; the collision matrix (Physics2D::IgnoreLayerCollision) decides
//   which layers meet.
// - With a Rigidbody2D on the object or an ancestor the shape is part of that body and moves with
//   it; otherwise the collider is static (it can still be moved by hand, and triggers report
//   against static colliders too).
// - Triggers (isTrigger) push nothing and report OnTriggerEnter2D / OnTriggerExit2D to every
//   active component of both objects after the physics step; solid contacts report
//   OnCollisionEnter2D with a Collision2D. A collider that leaves the world (disabled, destroyed,
//   pooled) reports no exit: its overlaps are simply forgotten, and joining again starts afresh.
// - Copies made by Instantiate copy the settings, never the physics state.

#include <optional>

#include "platform/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Component.h"

namespace engine {

class Rigidbody2D;
class PhysicsSystem;

// Surface material: friction (0 = ice) and bounciness (restitution, 0 = no bounce, 1 = full).
struct PhysicsMaterial2D {
    float friction = 0.4f;
    float bounciness = 0;
    bool operator==(const PhysicsMaterial2D&) const = default;
};

class Collider2D : public Component {
public:
    ~Collider2D() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Centre of the shape in the object's local space.
    Vec2 offset() const { return offset_; }
    void SetOffset(Vec2 offset);
    float density() const { return density_; }
    void SetDensity(float density);
    // This collider's own material; without one the rigid body's, else the default.
    const std::optional<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::optional<PhysicsMaterial2D> material);

    // The rigid body this collider is part of, or nullptr for a static collider.
    Rigidbody2D* attachedRigidbody() const { return rigidbody_; }
    // In the physics world now (enabled, active, a PhysicsSystem exists).
    bool isInWorld() const { return static_cast<bool>(shape_); }
    // World bounding box (empty when not in the world).
    Rect bounds() const;
    bool OverlapPoint(Vec2 point) const;
    ShapeId shapeId() const { return shape_; }

protected:
    Collider2D() = default;
    // Settings only; a copy starts outside the world.
    Collider2D(const Collider2D& other);
    void OnEnable() override;
    void OnDisable() override;
    // Pushes a settings change into the world at once.
    void GeometryChanged();

private:
    friend class PhysicsSystem;
    virtual bool isCircle() const = 0;
    // Size of the shape before scaling: box width and height, or the circle's (radius, radius).
    virtual Vec2 extent() const = 0;

    // Settings (copied).
    bool isTrigger_ = false;
    Vec2 offset_;
    float density_ = 1;
    std::optional<PhysicsMaterial2D> material_;

    // Physics state (never copied).
    struct Geometry {
        Vec2 center;
        float angle = 0;
        Vec2 extent;
        bool operator==(const Geometry&) const = default;
    };
    ShapeId shape_;
    BodyId ownBody_;  // the static body of a collider without a rigid body
    Rigidbody2D* rigidbody_ = nullptr;
    int registry_ = -1;
    int lastLayer_ = 0;
    Vec2 lastPosition_;
    float lastRotation_ = 0;
    Geometry lastGeometry_;
    // Change stamps of the own and the body's transform at the last sync (0: sync again).
    uint64_t syncedStamp_ = 0;
    uint64_t syncedBodyStamp_ = 0;
};

class BoxCollider2D : public ComponentT<BoxCollider2D, Collider2D> {
public:
    // Full width and height before scaling.
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);

private:
    bool isCircle() const override { return false; }
    Vec2 extent() const override { return size_; }
    Vec2 size_{1, 1};
};

class CircleCollider2D : public ComponentT<CircleCollider2D, Collider2D> {
public:
    float radius() const { return radius_; }
    void SetRadius(float radius);

private:
    bool isCircle() const override { return true; }
    Vec2 extent() const override { return {radius_, radius_}; }
    float radius_ = 0.5f;
};

// What OnCollisionEnter2D receives. Pointers are valid during the call only.
class Collision2D {
public:
    Collider2D* collider = nullptr;       // the other object's collider
    Collider2D* otherCollider = nullptr;  // the receiving object's own collider
    Rigidbody2D* rigidbody = nullptr;     // the other collider's rigid body, if any
    Vec2 point;                           // world point of the first touch
    Vec2 normal;                          // unit normal pointing from the other collider to this one
    Vec2 relativeVelocity;                // this object's velocity minus the other's, at impact

    SceneObject& gameObject() const { return collider->gameObject(); }
    Transform& transform() const { return collider->transform(); }
};

}  // namespace engine
