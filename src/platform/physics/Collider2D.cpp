/*
 * Keeps a collider's settings and passes them on to the physics system. OnEnable registers the
 * collider and OnDisable removes it. Setters store their value first and touch the physics world
 * only if a system and a shape exist, so they may be called at any time. Queries bring the shape
 * up to date before asking the world.
 */
#include "platform/physics/Collider2D.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneObject.h"

namespace engine {

namespace {
// Warns once per run, naming the first collider affected, so a scene full of colliders does not
// flood the log.
PhysicsSystem* SystemOrWarn(const Component& c) {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    static bool warned = false;
    if (!sys && !warned) {
        warned = true;
        Log::Error("Collider2D on '", c.gameObject().name(),
                   "': the Engine has no PhysicsSystem, so colliders take no part in physics "
                   "(add one with Engine::AddSystem)");
    }
    return sys;
}
}  // namespace

// Copies settings only. The registration, shape and sync stamp belong to the original; sharing
// them would let one collider's removal affect the other.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      isTrigger_(other.isTrigger_),
      offset_(other.offset_),
      density_(other.density_),
      material_(other.material_) {}

Collider2D::~Collider2D() {
    // OnDisable normally took it out already; never leave the system a dangling pointer.
    if (registry_ >= 0)
        if (PhysicsSystem* sys = PhysicsSystem::Instance()) sys->RemoveCollider(*this);
}

void Collider2D::OnEnable() {
    if (PhysicsSystem* sys = SystemOrWarn(*this)) sys->AddCollider(*this);
}

// A collider that was never registered has nothing to remove, and the system may already be gone.
void Collider2D::OnDisable() {
    if (registry_ >= 0)
        if (PhysicsSystem* sys = PhysicsSystem::Instance()) sys->RemoveCollider(*this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    isTrigger_ = trigger;
    if (PhysicsSystem* sys = PhysicsSystem::Instance(); sys && shape_)
        sys->world().SetTrigger(shape_, trigger);
}

void Collider2D::SetOffset(Vec2 offset) {
    offset_ = offset;
    GeometryChanged();
}

void Collider2D::SetDensity(float density) {
    // Zero, negative, NaN and infinite values all become 0, so -2 is stored as 0.
    density_ = std::isfinite(density) && density > 0 ? density : 0.0f;
    if (PhysicsSystem* sys = PhysicsSystem::Instance(); sys && shape_)
        sys->world().SetDensity(shape_, density_);
}

void Collider2D::SetSharedMaterial(std::optional<PhysicsMaterial2D> material) {
    material_ = material;
    if (PhysicsSystem* sys = PhysicsSystem::Instance(); sys && shape_) sys->ApplyMaterial(*this);
}

void Collider2D::GeometryChanged() {
    // Cleared before the sync, so that SyncCollider does not find the stamp of the old geometry.
    syncedStamp_ = 0;
    if (PhysicsSystem* sys = PhysicsSystem::Instance(); sys && shape_) sys->SyncCollider(*this);
}

Rect Collider2D::bounds() const {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    if (!sys || !shape_) return {};
    // The sync takes a non-const collider, hence the cast: this const query can update the
    // collider's sync state.
    sys->SyncCollider(const_cast<Collider2D&>(*this));
    return sys->world().Bounds(shape_);
}

bool Collider2D::OverlapPoint(Vec2 point) const {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    if (!sys || !shape_) return false;
    sys->SyncCollider(const_cast<Collider2D&>(*this));
    return sys->world().TestPoint(shape_, point);
}

void BoxCollider2D::SetSize(Vec2 size) {
    // Signs are dropped, so (-2, 3) is stored as (2, 3).
    size_ = {std::fabs(size.x), std::fabs(size.y)};
    GeometryChanged();
}

void CircleCollider2D::SetRadius(float radius) {
    radius_ = std::fabs(radius);
    GeometryChanged();
}

}  // namespace engine
