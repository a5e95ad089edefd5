/*
 * Keeps the component's settings as the lasting copy and mirrors them into a physics body while
 * one exists. OnEnable hands the component to PhysicsSystem, and OnDisable and the destructor take
 * it back out. Setters store the value and, when World() finds a body, forward it at once;
 * velocities go to one place or the other. Getters of simulated state read the body when there is
 * one, and otherwise fall back to start values, settings or the transform.
 */
#include "platform/physics/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneObject.h"

namespace engine {

namespace {
// Negative, infinite and NaN input all become 0, so neither damping nor mass can pass a bad number
// on to the solver.
float NonNegative(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}
}  // namespace

// Leaves body_, registry_ and the start velocities at their defaults. The copy therefore refers to
// no body, and destroying it cannot remove the one that belongs to the source.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : ComponentT<Rigidbody2D>(other),
      bodyType_(other.bodyType_),
      gravityScale_(other.gravityScale_),
      mass_(other.mass_),
      useAutoMass_(other.useAutoMass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      freezeRotation_(other.freezeRotation_),
      detection_(other.detection_),
      material_(other.material_) {}

Rigidbody2D::~Rigidbody2D() {
    // A component that was never registered still has registry_ at -1 and skips this. The instance
    // is checked too, since the system may not exist at this point.
    if (registry_ >= 0)
        if (PhysicsSystem* sys = PhysicsSystem::Instance()) sys->RemoveBody(*this);
}

// Null when there is no system or no body, which is how the other methods tell the two states
// apart.
PhysicsWorld* Rigidbody2D::World() const {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    return sys && body_ ? &sys->world() : nullptr;
}

void Rigidbody2D::OnEnable() {
    if (PhysicsSystem* sys = PhysicsSystem::Instance()) {
        sys->AddBody(*this);
    } else {
        // One flag shared by all instances, so a scene full of bodies logs this once per run.
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Error("Rigidbody2D on '", gameObject().name(),
                       "': the Engine has no PhysicsSystem, so nothing is simulated "
                       "(add one with Engine::AddSystem)");
        }
    }
}

void Rigidbody2D::OnDisable() {
    if (registry_ >= 0)
        if (PhysicsSystem* sys = PhysicsSystem::Instance()) sys->RemoveBody(*this);
}

static BodyType BodyTypeOf(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return BodyType::Kinematic;
        case RigidbodyType2D::Static:
            return BodyType::Static;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return BodyType::Dynamic;
}

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    if (PhysicsWorld* w = World()) {
        w->SetType(body_, BodyTypeOf(type));
        // Sent again after the type because a fixed mass applies to dynamic bodies. 0 tells the
        // world to compute it from the shapes' densities.
        w->SetMass(body_, useAutoMass_ ? 0 : mass_);
    }
}

Vec2 Rigidbody2D::velocity() const {
    PhysicsWorld* w = World();
    return w ? w->Velocity(body_) : startVelocity_;
}
void Rigidbody2D::SetVelocity(Vec2 v) {
    // Non-finite input is dropped and the old velocity stays, unlike drag, where it becomes 0.
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    if (PhysicsWorld* w = World())
        w->SetVelocity(body_, v);
    else
        startVelocity_ = v;
}
float Rigidbody2D::angularVelocity() const {
    PhysicsWorld* w = World();
    return w ? w->AngularVelocityDeg(body_) : startAngularVelocity_;
}
void Rigidbody2D::SetAngularVelocity(float degPerSecond) {
    if (!std::isfinite(degPerSecond)) return;
    if (PhysicsWorld* w = World())
        w->SetAngularVelocityDeg(body_, degPerSecond);
    else
        startAngularVelocity_ = degPerSecond;
}

// Before the body exists, an impulse of (4, 0) with mass_ 2 adds (2, 0) to startVelocity_, while a
// plain force is lost.
void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    if (!std::isfinite(force.x) || !std::isfinite(force.y)) return;
    if (PhysicsWorld* w = World()) {
        if (bodyType_ == RigidbodyType2D::Dynamic)
            w->AddForce(body_, force, mode == ForceMode2D::Impulse ? ForceMode::Impulse : ForceMode::Force);
        return;
    }
    // Not simulated yet: an impulse still sets off the start velocity; a force has no step to act in.
    if (mode == ForceMode2D::Impulse && bodyType_ == RigidbodyType2D::Dynamic && mass_ > 0)
        startVelocity_ += force / mass_;
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (!std::isfinite(scale)) return;
    gravityScale_ = scale;
    if (PhysicsWorld* w = World()) w->SetGravityScale(body_, scale);
}
float Rigidbody2D::mass() const {
    PhysicsWorld* w = World();
    return w ? w->Mass(body_) : mass_;
}
void Rigidbody2D::SetMass(float mass) {
    // The floor of 0.0001 matters: the world reads a mass of 0 or less as a request for automatic
    // mass, and AddForce divides by mass_. SetMass(-5) thus stores 0.0001.
    mass_ = std::max(1e-4f, NonNegative(mass));
    // Under automatic mass the value is only remembered; SetUseAutoMass(false) sends it later.
    if (PhysicsWorld* w = World(); w && !useAutoMass_) w->SetMass(body_, mass_);
}
void Rigidbody2D::SetUseAutoMass(bool automatic) {
    useAutoMass_ = automatic;
    if (PhysicsWorld* w = World()) w->SetMass(body_, automatic ? 0 : mass_);
}
void Rigidbody2D::SetDrag(float drag) {
    drag_ = NonNegative(drag);
    // The world sets both dampings in one call, so the unchanged one has to be passed along.
    if (PhysicsWorld* w = World()) w->SetDamping(body_, drag_, angularDrag_);
}
void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag_ = NonNegative(drag);
    if (PhysicsWorld* w = World()) w->SetDamping(body_, drag_, angularDrag_);
}
void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation_ = freeze;
    if (PhysicsWorld* w = World()) w->SetFixedRotation(body_, freeze);
}
void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
    detection_ = mode;
    if (PhysicsWorld* w = World()) w->SetBullet(body_, mode == CollisionDetectionMode2D::Continuous);
}
void Rigidbody2D::SetSharedMaterial(std::optional<PhysicsMaterial2D> material) {
    material_ = material;
    if (PhysicsSystem* sys = PhysicsSystem::Instance(); sys && body_) {
        // The search also finds colliders that belong to another Rigidbody2D further down; the
        // attachedRigidbody() test leaves those alone.
        for (Collider2D* c : GetComponentsInChildren<Collider2D>())
            if (c->attachedRigidbody() == this) sys->ApplyMaterial(*c);
    }
}

// In the world this is the body's own position, so a transform moved by code shows up here only
// after the body has been teleported to it.
Vec2 Rigidbody2D::position() const {
    PhysicsWorld* w = World();
    return w ? w->Position(body_) : transform().position().xy();
}
float Rigidbody2D::rotation() const {
    PhysicsWorld* w = World();
    return w ? w->AngleDeg(body_) : transform().rotation();
}
bool Rigidbody2D::IsAwake() const {
    PhysicsWorld* w = World();
    return w && w->IsAwake(body_);
}

}  // namespace engine
