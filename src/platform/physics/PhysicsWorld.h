#pragma once
// PhysicsWorld: the 2D rigid-body world (bodies, box and circle shapes, triggers, layers, queries).
//
// - Bodies and shapes are referred to by generation handles (BodyId, ShapeId). A handle whose body
//   or shape was destroyed stops resolving: every call with it is a safe no-op that returns a
//   default value. Destroying a body destroys its shapes.
// - Every shape sits on a layer 0..31. Two shapes interact (touch, trigger, collide) only when the
//   collision matrix lets their layers meet. The matrix starts with every pair enabled.
// - Trigger shapes never push anything. They report overlap begin/end with any other shape whose
//   layer they meet, on bodies of any type (static ones included: colliders moved by hand without
//   a rigid body still hit each other). Changing a shape's geometry in place keeps its overlaps.
// - Solid contacts need at least one dynamic body (kinematic against static passes through).
// - Step() advances one fixed step. Contact events found during the step are kept and can be read
//   after it until the next Step(); nothing of yours runs inside the step, so handlers may create
//   and destroy freely. Events refer to shapes by handle: check IsValid() before using one, an
//   earlier handler may have destroyed it.
// - Queries (ray casts, overlaps) see trigger shapes too unless SetQueriesHitTriggers(false).
// - Angles are in degrees, counter-clockwise; positions in world units, y up.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Math.h"

namespace engine {

inline constexpr int kPhysicsLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

// Handle of a body. Index 0 is never used, so a default handle is always invalid.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const BodyId&) const = default;
    constexpr explicit operator bool() const { return index != 0; }
};

// Handle of a shape (one collider on a body).
struct ShapeId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr bool operator==(const ShapeId&) const = default;
    constexpr explicit operator bool() const { return index != 0; }
};

enum class BodyType { Static, Kinematic, Dynamic };

// Force: spread over the next step (velocity change = F * dt / mass). Impulse: applied at once.
enum class ForceMode { Force, Impulse };

struct BodyDef {
    BodyType type = BodyType::Static;
    Vec2 position;
    float angleDeg = 0;
    Vec2 velocity;
    float angularVelocityDeg = 0;
    float gravityScale = 1;
    float linearDamping = 0;
    float angularDamping = 0;
    bool fixedRotation = false;
    // Continuous collision against other moving bodies (fast small bodies: balls, bullets).
    bool bullet = false;
    void* user = nullptr;
};

// Material and filtering shared by both shape kinds.
struct ShapeDef {
    float density = 1;
    float friction = 0.4f;
    float restitution = 0;
    bool isTrigger = false;
    int layer = 0;
    // Returned by queries and events; the world never reads it.
    void* user = nullptr;
};

struct BoxDef : ShapeDef {
    Vec2 offset;         // centre in body space
    Vec2 size{1, 1};     // full width and height (tiny or negative sizes are made positive and small)
    float angleDeg = 0;  // rotation in body space
};

struct CircleDef : ShapeDef {
    Vec2 offset;
    float radius = 0.5f;
};

struct QueryHit {
    ShapeId shape;
    void* user = nullptr;
};

struct RaycastHit {
    ShapeId shape;
    void* user = nullptr;
    Vec2 point;
    Vec2 normal;  // surface normal at the hit; the reverse ray direction for a ray that starts inside
    float distance = 0;
    float fraction = 0;  // distance / ray length
};

// A trigger overlap that began or ended during the last step. `trigger` is a trigger shape;
// `other` may be a trigger too (then the pair is reported once).
struct TriggerEvent {
    ShapeId trigger;
    ShapeId other;
    void* triggerUser = nullptr;
    void* otherUser = nullptr;
};

// A solid contact that began during the last step (one per touching shape pair).
struct ContactEvent {
    ShapeId a, b;
    void* userA = nullptr;
    void* userB = nullptr;
    Vec2 point;             // world point of the first touch
    Vec2 normal;            // from a towards b
    Vec2 relativeVelocity;  // velocity of b minus velocity of a at the point, before the impact
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Vec2 gravity = {0, -9.81f});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // ---- world ----
    void SetGravity(Vec2 gravity);
    Vec2 Gravity() const;
    // Velocity and position solver iterations per step (defaults 8 and 3).
    void SetIterations(int velocity, int position);
    // One fixed step of dt seconds; dt <= 0 steps nothing and clears the events.
    void Step(float dt);
    // Events of the last Step(), valid until the next one.
    const std::vector<TriggerEvent>& TriggerEnters() const { return triggerEnters_; }
    const std::vector<TriggerEvent>& TriggerExits() const { return triggerExits_; }
    const std::vector<ContactEvent>& ContactBegins() const { return contactBegins_; }

    // ---- layers ----
    // Whether shapes on layers a and b interact (symmetric). Out-of-range layers never do.
    void SetLayerCollision(int a, int b, bool collide);
    bool GetLayerCollision(int a, int b) const;
    // Bit mask of the layers that layer `layer` interacts with.
    uint32_t LayerCollisionMask(int layer) const;
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    bool QueriesHitTriggers() const { return queriesHitTriggers_; }

    // ---- bodies ----
    BodyId CreateBody(const BodyDef& def);
    void DestroyBody(BodyId body);
    bool IsValid(BodyId body) const;
    BodyType GetType(BodyId body) const;
    void SetType(BodyId body, BodyType type);
    Vec2 Position(BodyId body) const;
    float AngleDeg(BodyId body) const;
    // Teleports the body (no sweep; touching state is found again on the next step).
    void SetTransform(BodyId body, Vec2 position, float angleDeg);
    Vec2 Velocity(BodyId body) const;
    void SetVelocity(BodyId body, Vec2 velocity);
    float AngularVelocityDeg(BodyId body) const;
    void SetAngularVelocityDeg(BodyId body, float degPerSecond);
    // Applied at the centre of mass; only dynamic bodies respond.
    void AddForce(BodyId body, Vec2 force, ForceMode mode = ForceMode::Force);
    float GravityScale(BodyId body) const;
    void SetGravityScale(BodyId body, float scale);
    void SetBullet(BodyId body, bool bullet);
    bool IsBullet(BodyId body) const;
    void SetFixedRotation(BodyId body, bool fixed);
    void SetDamping(BodyId body, float linear, float angular);
    float Mass(BodyId body) const;
    // A fixed mass for a dynamic body (kept when shapes change); mass <= 0 goes back to the mass
    // computed from the shapes' densities.
    void SetMass(BodyId body, float mass);
    bool IsAwake(BodyId body) const;
    void* BodyUser(BodyId body) const;
    void SetBodyUser(BodyId body, void* user);
    // Shapes of a body, in creation order.
    std::vector<ShapeId> Shapes(BodyId body) const;

    // ---- shapes ----
    ShapeId CreateBox(BodyId body, const BoxDef& def);
    ShapeId CreateCircle(BodyId body, const CircleDef& def);
    void DestroyShape(ShapeId shape);
    bool IsValid(ShapeId shape) const;
    BodyId Body(ShapeId shape) const;
    void* ShapeUser(ShapeId shape) const;
    void SetShapeUser(ShapeId shape, void* user);
    int Layer(ShapeId shape) const;
    void SetLayer(ShapeId shape, int layer);
    bool IsTrigger(ShapeId shape) const;
    void SetTrigger(ShapeId shape, bool trigger);
    float Friction(ShapeId shape) const;
    void SetFriction(ShapeId shape, float friction);
    float Restitution(ShapeId shape) const;
    void SetRestitution(ShapeId shape, float restitution);
    void SetDensity(ShapeId shape, float density);
    // Reshapes in place (same handle, overlaps and contacts kept). False for the wrong kind.
    bool SetBoxGeometry(ShapeId shape, Vec2 offset, Vec2 size, float angleDeg);
    bool SetCircleGeometry(ShapeId shape, Vec2 offset, float radius);
    bool TestPoint(ShapeId shape, Vec2 point) const;
    // World-space bounding box (x, y = minimum corner).
    Rect Bounds(ShapeId shape) const;

    // ---- queries (layerMask: bit i set = layer i is searched) ----
    // Closest shape along the ray within `distance`. A zero direction tests the origin point.
    // A ray that starts inside a shape hits it at distance 0.
    std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float distance,
                                      uint32_t layerMask = kAllLayers) const;
    // Every shape along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                       uint32_t layerMask = kAllLayers) const;
    // The shape containing the point (the earliest created when several do).
    std::optional<QueryHit> OverlapPoint(Vec2 point, uint32_t layerMask = kAllLayers) const;
    std::vector<QueryHit> OverlapPointAll(Vec2 point, uint32_t layerMask = kAllLayers) const;
    // Shapes overlapping the circle / rotated box, in creation order.
    std::vector<QueryHit> OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask = kAllLayers) const;
    std::vector<QueryHit> OverlapBoxAll(Vec2 center, Vec2 size, float angleDeg,
                                        uint32_t layerMask = kAllLayers) const;

    // ---- ground plane ----
    // The ground is the z = 0 plane, carried by one layer (none until set). A 3D ray (e.g. from a
    // camera through a screen point) hits it when the mask holds that layer, the ray is not
    // parallel to it and the hit lies within maxDistance ahead.
    void SetGroundLayer(int layer) { groundLayer_ = layer; }
    int GroundLayer() const { return groundLayer_; }
    std::optional<Vec3> RaycastGround(Vec3 origin, Vec3 direction, float maxDistance,
                                      uint32_t layerMask) const;
    // The ground under a world point, seen straight down the view axis: (x, y, 0), or none when
    // no ground layer is set.
    std::optional<Vec3> RaycastGround(Vec2 worldPoint) const;

    // Opaque; defined next to the physics backend.
    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::vector<TriggerEvent> triggerEnters_;
    std::vector<TriggerEvent> triggerExits_;
    std::vector<ContactEvent> contactBegins_;
    bool queriesHitTriggers_ = true;
    int groundLayer_ = -1;
};

}  // namespace engine
