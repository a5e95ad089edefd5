#pragma once
// PhysicsSystem: runs the 2D physics of the scene. Add it once to the Engine:
//     eng.AddSystem(std::make_unique<engine::PhysicsSystem>());
//
// Each fixed step (game time: none while the time scale is 0):
//   1. transforms moved by code since the last step are pushed into physics (bodies teleport,
//      shapes follow position, rotation, scale and layer);
//   2. the world steps by fixedDeltaTime;
//   3. dynamic and kinematic bodies write their pose back into their transforms;
//   4. contacts are delivered: OnTriggerExit2D, then OnTriggerEnter2D, then OnCollisionEnter2D,
//      to every active and enabled component of both objects (and of the rigid body's object when
//      the collider sits below it). A pair is skipped once either collider left the world
//      (destroyed or disabled by an earlier handler).
// Physics2D (below) is the query front-end; it works on the current engine's PhysicsSystem.
// Main thread only.

#include <cmath>
#include <optional>
#include <vector>

#include "platform/Math.h"
#include "platform/System.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine {

class SceneObject;

class PhysicsSystem : public System {
public:
    PhysicsSystem();
    ~PhysicsSystem() override;

    // The system of the running engine, or nullptr.
    static PhysicsSystem* Instance() { return instance_; }

    PhysicsWorld& world() { return world_; }
    void FixedStep(float dt) override;
    // Pushes transforms moved since the last sync into physics (queries do this themselves). A
    // query's sync may leave out colliders on layers outside its mask (bodies always sync).
    void SyncTransforms(uint32_t layerMask = kAllLayers);

private:
    friend class Collider2D;
    friend class Rigidbody2D;
    struct Pose {
        Vec2 position;
        float rotation = 0;
        bool operator==(const Pose&) const = default;
    };

    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    // Re-attaches the colliders under a rigid body that joined or left.
    void Rehome(Rigidbody2D& rb, bool leaving);
    void CreateShape(Collider2D& c);
    void DestroyShape(Collider2D& c);
    void SyncCollider(Collider2D& c);
    void SyncBody(Rigidbody2D& rb);
    void WriteBack();
    void Deliver();
    void ApplyMaterial(Collider2D& c);
    void SetFromBody(Rigidbody2D& rb);
    Collider2D* ColliderOf(ShapeId shape) const;
    static Pose PoseOf(const Transform& t);

    static inline PhysicsSystem* instance_ = nullptr;
    PhysicsWorld world_;
    std::vector<Collider2D*> colliders_;
    std::vector<Rigidbody2D*> bodies_;
};

// A ray query result; empty (false) when nothing was hit. Pointers are valid for the current frame.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;
    Vec2 normal;
    float distance = 0;
    float fraction = 0;
    explicit operator bool() const { return collider != nullptr; }
    Rigidbody2D* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

// Queries over the colliders of the running engine (empty results without a PhysicsSystem).
// Layer masks: bit i set = layer i is searched (Layers::Mask / Layers::GetMask build them).
class Physics2D {
public:
    static constexpr uint32_t AllLayers = kAllLayers;

    // Closest collider along the ray; a zero direction (or distance 0) tests the origin point,
    // and a ray that starts inside a collider hits it at distance 0.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = INFINITY,
                                uint32_t layerMask = AllLayers);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = INFINITY,
                                                uint32_t layerMask = AllLayers);
    static Collider2D* OverlapPoint(Vec2 point, uint32_t layerMask = AllLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, uint32_t layerMask = AllLayers);
    static Collider2D* OverlapCircle(Vec2 center, float radius, uint32_t layerMask = AllLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius,
                                                     uint32_t layerMask = AllLayers);
    static Collider2D* OverlapBox(Vec2 center, Vec2 size, float angleDeg, uint32_t layerMask = AllLayers);
    static std::vector<Collider2D*> OverlapBoxAll(Vec2 center, Vec2 size, float angleDeg,
                                                  uint32_t layerMask = AllLayers);
    // The ground plane z = 0, on the layer named "Ground": where a 3D ray (a camera ray through a
    // screen point) meets it, or none (mask without that layer, parallel ray, too far, behind).
    static std::optional<Vec3> RaycastGround(Vec3 origin, Vec3 direction, float maxDistance,
                                             uint32_t layerMask);

    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);
    static Vec2 gravity();
    static void SetGravity(Vec2 gravity);
    // Whether queries see trigger colliders (true by default).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    static void SyncTransforms();
};

}  // namespace engine
