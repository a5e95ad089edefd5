/*
 * Mirrors scene rigid bodies and colliders into a PhysicsWorld and carries the results back to
 * transforms and component handlers. Joining objects get world handles and a slot in bodies_ or
 * colliders_. A collider's shape hangs on the nearest body above it, or on a static body made for
 * it alone. Each fixed step pushes moved transforms in, steps the world, writes poses out and then
 * delivers contact events. Raw collider pointers stored as the shapes' user data link world
 * results back to the scene, so a collider must leave the world before it dies. The Physics2D
 * queries sync the layers they search first, then ask the same world.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneObject.h"

namespace engine {

namespace {

// Dynamic leaves the switch through break, so a value outside the enum also ends up as a dynamic
// body.
BodyType ToBodyType(RigidbodyType2D t) {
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

// Positive angles turn counter-clockwise: (1, 0) by 90 degrees gives (0, 1).
Vec2 Rotate(Vec2 v, float deg) {
    float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Shapes rebuilt from transforms pick up float noise; changes below this are not worth a reshape.
bool Near(float a, float b) {
    // The tolerance is absolute for small values and relative above 1: at a = 0.5 it is 0.00001,
    // at a = 200 it is 0.002.
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(a));
}
bool Near(Vec2 a, Vec2 b) {
    return Near(a.x, b.x) && Near(a.y, b.y);
}

// The nearest rigid body in the world on the collider's object or above it.
Rigidbody2D* NearestBody(const Collider2D& c) {
    // The walk starts at the collider's own object, so a body there wins over one on a parent.
    // Bodies that are not in the world are passed over and the search goes on upwards.
    for (const SceneObject* o = &c.gameObject(); o; o = o->parent()) {
        for (Rigidbody2D* rb : o->GetComponents<Rigidbody2D>())
            if (rb->isInWorld()) return rb;
    }
    return nullptr;
}

// An exception stops here and is logged, so one failing handler cannot keep the remaining
// receivers and events of the step from being served.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error(what, " threw: ", e.what());
    } catch (...) {
        Log::Error(what, " threw an unknown exception");
    }
}

// Components that hear about a collider's contacts: those of its object, then those of its rigid
// body's object when that is another one. Kept as Refs: handlers may destroy any of them.
std::vector<Ref<Component>> Receivers(const Collider2D& c) {
    std::vector<Ref<Component>> out;
    auto add = [&](const SceneObject& o) {
        for (size_t i = 0; i < o.componentCount(); ++i) out.emplace_back(o.GetComponentAt(i));
    };
    add(c.gameObject());
    // The object comparison keeps a body on the collider's own object from adding the same
    // components twice, which would call each handler twice.
    if (Rigidbody2D* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
        add(rb->gameObject());
    return out;
}

}  // namespace

// The scan for existing objects runs only with a current engine. Both kinds are filtered by
// isActiveAndEnabled, so inactive objects stay out here.
PhysicsSystem::PhysicsSystem() {
    if (instance_) Log::Error("A second PhysicsSystem was added; the newest one runs the physics");
    instance_ = this;
    world_.SetGroundLayer(Layers::NameToLayer("Ground"));
    // Objects made before the system was added join now (bodies first, so colliders find them).
    if (Engine::TryCurrent()) {
        for (Rigidbody2D* rb : FindObjectsOfType<Rigidbody2D>())
            if (rb->isActiveAndEnabled()) AddBody(*rb);
        for (Collider2D* c : FindObjectsOfType<Collider2D>())
            if (c->isActiveAndEnabled()) AddCollider(*c);
    }
}

// The handles point into world_, which is destroyed right after this body runs. Clearing them and
// setting registry_ to -1 makes a later RemoveCollider or RemoveBody return at once instead of
// using a dead world.
PhysicsSystem::~PhysicsSystem() {
    // Scenes are torn down before systems, so this is only reached with stragglers.
    for (Collider2D* c : colliders_) {
        c->shape_ = {};
        c->ownBody_ = {};
        c->rigidbody_ = nullptr;
        c->registry_ = -1;
    }
    for (Rigidbody2D* rb : bodies_) {
        rb->body_ = {};
        rb->registry_ = -1;
    }
    // A newer system may have taken over instance_; an older one going away must leave that
    // pointer alone.
    if (instance_ == this) instance_ = nullptr;
}

// Drops z: the physics works in the xy plane, with rotation in degrees.
PhysicsSystem::Pose PhysicsSystem::PoseOf(const Transform& t) {
    return {t.position().xy(), t.rotation()};
}

// ---------------------------------------------------------------------------------------------
// joining and leaving

void PhysicsSystem::AddBody(Rigidbody2D& rb) {
    // registry_ is the body's index in bodies_ and also the joined flag; -1 means not joined, so a
    // second call does nothing.
    if (rb.registry_ >= 0) return;
    Pose p = PoseOf(rb.transform());
    BodyDef d;
    d.type = ToBodyType(rb.bodyType_);
    d.position = p.position;
    d.angleDeg = p.rotation;
    d.velocity = rb.startVelocity_;
    d.angularVelocityDeg = rb.startAngularVelocity_;
    d.gravityScale = rb.gravityScale_;
    d.linearDamping = rb.drag_;
    d.angularDamping = rb.angularDrag_;
    d.fixedRotation = rb.freezeRotation_;
    d.bullet = rb.detection_ == CollisionDetectionMode2D::Continuous;
    d.user = &rb;
    rb.body_ = world_.CreateBody(d);
    if (!rb.useAutoMass_) world_.SetMass(rb.body_, rb.mass_);
    // The pose just given to the world counts as already synced, so the next SyncBody does not
    // teleport the new body.
    rb.lastPosition_ = rb.transform().position();
    rb.lastRotation_ = rb.transform().rotation();
    rb.registry_ = int(bodies_.size());
    bodies_.push_back(&rb);
    // Must come after body_ is set, because Rehome asks NearestBody, which considers only bodies
    // in the world. Colliders below that were static or belonged to a body further up now move to
    // this one.
    Rehome(rb, false);
}

// The colliders are moved off first, while the body still exists, and only then is the body
// destroyed.
void PhysicsSystem::RemoveBody(Rigidbody2D& rb) {
    if (rb.registry_ < 0) return;
    Rehome(rb, true);
    world_.DestroyBody(rb.body_);
    rb.body_ = {};
    // AddBody launches a body with these start values. Clearing them makes a body that joins again
    // start at rest unless new values are set in between.
    rb.startVelocity_ = {};
    rb.startAngularVelocity_ = 0;
    int i = rb.registry_;
    // Swap with the last entry and pop, so removal costs the same at any index. Removing index 1
    // of 4 moves entry 3 to slot 1. registry_ is set to -1 last, because when the body is itself
    // the last entry the line below writes its old index back.
    bodies_[i] = bodies_.back();
    bodies_[i]->registry_ = i;
    bodies_.pop_back();
    rb.registry_ = -1;
}

// A collider cannot change body in place: its shape is destroyed and created again, and
// CreateShape picks the new owner. The collider therefore gets a new ShapeId, while its place in
// colliders_ stays the same.
void PhysicsSystem::Rehome(Rigidbody2D& rb, bool leaving) {
    if (leaving) {
        // Its colliders move to the next body up, or become static.
        std::vector<Collider2D*> moving;
        // Collected before anything is destroyed, since DestroyShape clears rigidbody_, the only
        // link that tells which colliders belonged here.
        for (Collider2D* c : colliders_)
            if (c->rigidbody_ == &rb) moving.push_back(c);
        for (Collider2D* c : moving) DestroyShape(*c);
        BodyId body = rb.body_;
        rb.body_ = {};  // so NearestBody skips it
        for (Collider2D* c : moving) CreateShape(*c);
        // Put back because RemoveBody still needs the handle to destroy the body.
        rb.body_ = body;
        return;
    }
    for (Collider2D* c : rb.GetComponentsInChildren<Collider2D>()) {
        // Skips colliders that have not joined, those already on this body, and those with a
        // nearer body of their own. With bodies on both a car and its wheel, a collider on the
        // wheel stays with the wheel.
        if (c->registry_ < 0 || c->rigidbody_ == &rb || NearestBody(*c) != &rb) continue;
        DestroyShape(*c);
        CreateShape(*c);
    }
}

// registry_ works as it does for bodies: index in colliders_ and joined flag in one.
void PhysicsSystem::AddCollider(Collider2D& c) {
    if (c.registry_ >= 0) return;
    CreateShape(c);
    c.registry_ = int(colliders_.size());
    colliders_.push_back(&c);
}

void PhysicsSystem::RemoveCollider(Collider2D& c) {
    if (c.registry_ < 0) return;
    DestroyShape(c);
    int i = c.registry_;
    // Same swap and pop as in RemoveBody, so the order of colliders_ is not stable across
    // removals.
    colliders_[i] = colliders_.back();
    colliders_[i]->registry_ = i;
    colliders_.pop_back();
    c.registry_ = -1;
}

namespace {

// Has the same fields as Collider2D's private Geometry, which this free function cannot name;
// callers copy the values over.
struct ShapeGeometry {
    Vec2 center;
    float angle = 0;
    Vec2 extent;
};

// The collider's shape in the frame of the body it belongs to.
ShapeGeometry ComputeGeometry(const Collider2D& c, const Transform& bodyOwner, Vec2 extent, bool circle) {
    const Transform& t = c.transform();
    Vec3 s = t.lossyScale();
    ShapeGeometry g;
    // Both references name the same Transform exactly when the collider sits on its body's object
    // or is static. Only scale matters then: offset (1, 0) at scale (2, 2) gives centre (2, 0),
    // and the angle stays 0 because the body carries the rotation.
    if (&bodyOwner == &t) {
        // Same object: exact, so a moving body never looks reshaped.
        g.center = {c.offset().x * s.x, c.offset().y * s.y};
    } else {
        // The centre goes to world space and then back into the body's unscaled frame. For a body
        // at (5, 0) turned 90 degrees and a world centre of (5, 2), the difference (0, 2) turned
        // by -90 degrees gives (2, 0). A collider at 120 degrees gets the angle 120 - 90 = 30.
        Vec2 world = t.TransformPoint(Vec3(c.offset(), 0)).xy();
        g.center = Rotate(world - bodyOwner.position().xy(), -bodyOwner.rotation());
        g.angle = t.rotation() - bodyOwner.rotation();
    }
    // Mirrored objects have negative scale, so sizes use absolute values. Radius 0.5 at scale (2,
    // -3) becomes 0.5 * 3 = 1.5; a box of (1, 1) becomes (2, 3).
    if (circle) {
        float r = extent.x * std::max(std::fabs(s.x), std::fabs(s.y));
        g.extent = {r, r};
    } else {
        g.extent = {std::fabs(extent.x * s.x), std::fabs(extent.y * s.y)};
    }
    return g;
}

}  // namespace

// Expects a collider without a shape: either new to the world or just cleared by DestroyShape. It
// chooses the body, records the state that SyncCollider later compares with, and builds the shape
// from the current settings.
void PhysicsSystem::CreateShape(Collider2D& c) {
    Rigidbody2D* rb = NearestBody(c);
    c.rigidbody_ = rb;
    Pose own = PoseOf(c.transform());
    BodyId body;
    if (rb) {
        body = rb->body_;
    } else {
        BodyDef d;
        d.type = BodyType::Static;
        d.position = own.position;
        d.angleDeg = own.rotation;
        d.user = &c;
        // The static body takes the collider's own pose, so its shape needs only the scaled offset
        // and a later move by hand is a SetTransform on this body.
        body = c.ownBody_ = world_.CreateBody(d);
    }
    // Everything from here to lastGeometry_ marks the shape as up to date. Without it the next
    // sync would push the same pose and geometry again.
    c.lastPosition_ = own.position;
    c.lastRotation_ = own.rotation;
    c.lastLayer_ = c.gameObject().layer();
    c.syncedStamp_ = c.transform().changeStamp();
    c.syncedBodyStamp_ = rb ? rb->transform().changeStamp() : c.syncedStamp_;
    ShapeGeometry g = ComputeGeometry(c, rb ? rb->transform() : c.transform(), c.extent(), c.isCircle());
    c.lastGeometry_ = {g.center, g.angle, g.extent};

    PhysicsMaterial2D m = c.material_           ? *c.material_
                          : rb && rb->material_ ? *rb->material_
                                                : PhysicsMaterial2D{};
    // Settings common to both shape types. The user pointer is what ColliderOf and the query
    // results cast back to Collider2D, so it must be the Collider2D address itself.
    auto fill = [&](ShapeDef& def) {
        def.density = c.density_;
        def.friction = m.friction;
        def.restitution = m.bounciness;
        def.isTrigger = c.isTrigger_;
        def.layer = c.lastLayer_;
        def.user = &c;
    };
    if (c.isCircle()) {
        CircleDef def;
        fill(def);
        def.offset = g.center;
        def.radius = g.extent.x;
        c.shape_ = world_.CreateCircle(body, def);
    } else {
        BoxDef def;
        fill(def);
        def.offset = g.center;
        def.size = g.extent;
        def.angleDeg = g.angle;
        c.shape_ = world_.CreateBox(body, def);
    }
}

void PhysicsSystem::DestroyShape(Collider2D& c) {
    // A static collider's body holds nothing but this shape, so destroying the body removes both.
    // On a shared rigid body only the shape may go.
    if (c.ownBody_)
        world_.DestroyBody(c.ownBody_);
    else
        world_.DestroyShape(c.shape_);
    c.shape_ = {};
    c.ownBody_ = {};
    c.rigidbody_ = nullptr;
}

// Changes the material on the live shape, without rebuilding it. The order of choice must match
// the one in CreateShape, or a collider would change its surface when it is rebuilt.
void PhysicsSystem::ApplyMaterial(Collider2D& c) {
    if (!c.shape_) return;
    Rigidbody2D* rb = c.rigidbody_;
    PhysicsMaterial2D m = c.material_           ? *c.material_
                          : rb && rb->material_ ? *rb->material_
                                                : PhysicsMaterial2D{};
    world_.SetFriction(c.shape_, m.friction);
    world_.SetRestitution(c.shape_, m.bounciness);
}

// ---------------------------------------------------------------------------------------------
// keeping physics in step with the transforms

void PhysicsSystem::SyncBody(Rigidbody2D& rb) {
    const Transform& t = rb.transform();
    Vec3 p = t.position();
    float r = t.rotation();
    // Compared exactly with the pose last pushed or written back. Motion from the simulation is
    // recorded by WriteBack and so does not count as a change here; a move made by code does.
    if (p == rb.lastPosition_ && r == rb.lastRotation_) return;
    world_.SetTransform(rb.body_, p.xy(), r);
    rb.lastPosition_ = p;
    rb.lastRotation_ = r;
}

void PhysicsSystem::SyncCollider(Collider2D& c) {
    if (!c.shape_) return;
    // Checked ahead of the stamps, because the layer belongs to the object and the stamps only
    // cover transforms.
    int layer = c.gameObject().layer();
    if (layer != c.lastLayer_) {
        world_.SetLayer(c.shape_, layer);
        c.lastLayer_ = layer;
    }
    // Unmoved transforms (and unchanged settings) give the same shape as at the last sync.
    const Transform& t = c.transform();
    // For a static collider both references are the same transform, so both stamps are equal, as
    // CreateShape recorded them.
    const Transform& bodyOwner = c.rigidbody_ ? c.rigidbody_->transform() : t;
    const uint64_t ownStamp = t.changeStamp(), bodyStamp = bodyOwner.changeStamp();
    if (ownStamp == c.syncedStamp_ && bodyStamp == c.syncedBodyStamp_) return;
    c.syncedStamp_ = ownStamp;
    c.syncedBodyStamp_ = bodyStamp;
    if (!c.rigidbody_) {
        Pose own = PoseOf(t);
        // Only a static collider has a body of its own to move. With a rigid body, SyncBody
        // handles the pose and just the shape's place within the body is examined below.
        if (own.position != c.lastPosition_ || own.rotation != c.lastRotation_) {
            world_.SetTransform(c.ownBody_, own.position, own.rotation);
            c.lastPosition_ = own.position;
            c.lastRotation_ = own.rotation;
        }
    }
    ShapeGeometry g = ComputeGeometry(c, bodyOwner, c.extent(), c.isCircle());
    const auto& last = c.lastGeometry_;
    // lastGeometry_ stays as it was on this path, so small changes are measured against the shape
    // the world really has. A slow drift adds up and is pushed once it passes the tolerance.
    if (Near(g.center, last.center) && Near(g.angle, last.angle) && Near(g.extent, last.extent)) return;
    if (c.isCircle())
        world_.SetCircleGeometry(c.shape_, g.center, g.extent.x);
    else
        world_.SetBoxGeometry(c.shape_, g.center, g.extent, g.angle);
    c.lastGeometry_ = {g.center, g.angle, g.extent};
}

void PhysicsSystem::SyncTransforms(uint32_t layerMask) {
    for (Rigidbody2D* rb : bodies_) SyncBody(*rb);
    if (layerMask == kAllLayers) {
        for (Collider2D* c : colliders_) SyncCollider(*c);
        return;
    }
    // A shape on none of the query's layers, before or after this sync, cannot change its answer;
    // it catches up at the next full sync (every step has one).
    for (Collider2D* c : colliders_) {
        // Both the old and the new layer count. For a collider moved from layer 3 to layer 5, a
        // query on layer 3 must sync it too, or it would still be found there. The & 31 keeps the
        // shift within the 32 bits of the mask.
        const uint32_t layers = (1u << (c->lastLayer_ & 31)) | (1u << (c->gameObject().layer() & 31));
        if (layers & layerMask) SyncCollider(*c);
    }
}

void PhysicsSystem::WriteBack() {
    for (Rigidbody2D* rb : bodies_) {
        // Static bodies are not moved by the step and sleeping ones are at rest, so their
        // transforms are left untouched.
        if (rb->bodyType_ == RigidbodyType2D::Static || !world_.IsAwake(rb->body_)) continue;
        Transform& t = rb->transform();
        Vec2 p = world_.Position(rb->body_);
        float a = world_.AngleDeg(rb->body_);
        Vec3 now = t.position();
        // The world knows only x and y, so the transform's z is carried over. Writing only on a
        // difference avoids needless transform changes.
        if (p != now.xy()) t.SetPosition({p, now.z});
        if (a != t.rotation()) t.SetRotation(a);
        // Remember what the transform reads back, so only code moves count as teleports.
        rb->lastPosition_ = t.position();
        rb->lastRotation_ = t.rotation();
    }
}

// The order matters: the step must see moves made by code, and handlers run after WriteBack so
// that they read the poses of this step. What handlers move is picked up by the next sync.
void PhysicsSystem::FixedStep(float dt) {
    SyncTransforms();
    world_.Step(dt);
    WriteBack();
    Deliver();
}

// ---------------------------------------------------------------------------------------------
// contacts

Collider2D* PhysicsSystem::ColliderOf(ShapeId shape) const {
    // A shape id can outlive its shape when a handler destroys or rebuilds the collider; such an
    // id gives nullptr and the event is dropped.
    return world_.IsValid(shape) ? static_cast<Collider2D*>(world_.ShapeUser(shape)) : nullptr;
}

void PhysicsSystem::Deliver() {
    // Copies: handlers may query (never step), but keep the lists independent of the world.
    const std::vector<TriggerEvent> exits = world_.TriggerExits();
    const std::vector<TriggerEvent> enters = world_.TriggerEnters();
    const std::vector<ContactEvent> contacts = world_.ContactBegins();

    // Tells one side of the pair about the other. Each event calls it twice with the roles
    // swapped, so the trigger and the object that entered it both hear.
    auto trigger = [&](ShapeId self, ShapeId other, bool enter) {
        Collider2D* me = ColliderOf(self);
        Collider2D* them = ColliderOf(other);
        if (!me || !them) return;
        for (const Ref<Component>& ref : Receivers(*me)) {
            // Tested again before each receiver, since the previous handler may have removed
            // either collider and left me or them dangling.
            if (!world_.IsValid(self) || !world_.IsValid(other)) return;
            Component* comp = ref.Get();
            // The receiver list was taken before the first handler ran, so a component may have
            // been destroyed or disabled since.
            if (!comp || !comp->isActiveAndEnabled()) continue;
            Guarded(enter ? "OnTriggerEnter2D" : "OnTriggerExit2D", [&] {
                if (enter)
                    comp->OnTriggerEnter2D(*them);
                else
                    comp->OnTriggerExit2D(*them);
            });
        }
    };
    for (const TriggerEvent& e : exits) {
        trigger(e.trigger, e.other, false);
        trigger(e.other, e.trigger, false);
    }
    for (const TriggerEvent& e : enters) {
        trigger(e.trigger, e.other, true);
        trigger(e.other, e.trigger, true);
    }

    // Works like trigger, but describes the contact from the receiver's side; sign turns the
    // event's a-to-b vectors round for a.
    auto collision = [&](ShapeId self, ShapeId other, const ContactEvent& e, float sign) {
        Collider2D* me = ColliderOf(self);
        Collider2D* them = ColliderOf(other);
        if (!me || !them) return;
        Collision2D info;
        info.collider = them;
        info.otherCollider = me;
        info.rigidbody = them->attachedRigidbody();
        info.point = e.point;
        info.normal = e.normal * sign;
        info.relativeVelocity = e.relativeVelocity * sign;
        for (const Ref<Component>& ref : Receivers(*me)) {
            if (!world_.IsValid(self) || !world_.IsValid(other)) return;
            Component* comp = ref.Get();
            if (!comp || !comp->isActiveAndEnabled()) continue;
            Collision2D copy = info;  // a handler may scribble on its copy
            Guarded("OnCollisionEnter2D", [&] { comp->OnCollisionEnter2D(copy); });
        }
    };
    for (const ContactEvent& e : contacts) {
        // The event's normal points from a to b and its velocity is b's minus a's.
        collision(e.b, e.a, e, 1.0f);
        // Say a is a floor and b a ball landing at (0, -5), with event normal (0, 1). The ball is
        // told normal (0, 1) and velocity (0, -5); the floor gets (0, -1) and (0, 5).
        collision(e.a, e.b, e, -1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Physics2D

namespace {

// Returns nullptr without a system, which the queries turn into an empty result. Pass the mask the
// query itself uses: shapes on other layers may be left out of date.
PhysicsSystem* Synced(uint32_t layerMask = kAllLayers) {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    if (sys) sys->SyncTransforms(layerMask);
    return sys;
}

Collider2D* ColliderOfUser(void* user) {
    return static_cast<Collider2D*>(user);
}

// Carries the hit over field by field; the user pointer becomes the collider, which is also what
// makes the result test as true.
RaycastHit2D ToHit(const RaycastHit& h) {
    RaycastHit2D out;
    out.collider = ColliderOfUser(h.user);
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    out.fraction = h.fraction;
    return out;
}

std::vector<Collider2D*> ToColliders(const std::vector<QueryHit>& hits) {
    std::vector<Collider2D*> out;
    out.reserve(hits.size());
    for (const QueryHit& h : hits) out.push_back(ColliderOfUser(h.user));
    return out;
}

}  // namespace

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    PhysicsSystem* sys = Synced(layerMask);
    if (!sys) return {};
    auto hit = sys->world().Raycast(origin, direction, distance, layerMask);
    return hit ? ToHit(*hit) : RaycastHit2D{};
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                uint32_t layerMask) {
    std::vector<RaycastHit2D> out;
    if (PhysicsSystem* sys = Synced(layerMask))
        for (const RaycastHit& h : sys->world().RaycastAll(origin, direction, distance, layerMask))
            out.push_back(ToHit(h));
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, uint32_t layerMask) {
    PhysicsSystem* sys = Synced(layerMask);
    if (!sys) return nullptr;
    auto hit = sys->world().OverlapPoint(point, layerMask);
    return hit ? ColliderOfUser(hit->user) : nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, uint32_t layerMask) {
    PhysicsSystem* sys = Synced(layerMask);
    return sys ? ToColliders(sys->world().OverlapPointAll(point, layerMask)) : std::vector<Collider2D*>{};
}

// Runs the full query and takes the first entry, in whatever order the world lists its hits.
// OverlapBox does the same.
Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, uint32_t layerMask) {
    auto all = OverlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask) {
    PhysicsSystem* sys = Synced(layerMask);
    return sys ? ToColliders(sys->world().OverlapCircleAll(center, radius, layerMask))
               : std::vector<Collider2D*>{};
}

Collider2D* Physics2D::OverlapBox(Vec2 center, Vec2 size, float angleDeg, uint32_t layerMask) {
    auto all = OverlapBoxAll(center, size, angleDeg, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapBoxAll(Vec2 center, Vec2 size, float angleDeg,
                                                  uint32_t layerMask) {
    PhysicsSystem* sys = Synced(layerMask);
    return sys ? ToColliders(sys->world().OverlapBoxAll(center, size, angleDeg, layerMask))
               : std::vector<Collider2D*>{};
}

// Takes the system without a sync, unlike the queries above: the ground is a plane, not a
// collider, so moved transforms do not affect the answer.
std::optional<Vec3> Physics2D::RaycastGround(Vec3 origin, Vec3 direction, float maxDistance,
                                             uint32_t layerMask) {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    if (!sys) return std::nullopt;
    sys->world().SetGroundLayer(Layers::NameToLayer("Ground"));  // the name table may change
    return sys->world().RaycastGround(origin, direction, maxDistance, layerMask);
}

// Stored in the world of the current system, so a call made before a system exists has no effect.
// SetGravity and SetQueriesHitTriggers behave the same way.
void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsSystem* sys = PhysicsSystem::Instance()) sys->world().SetLayerCollision(a, b, !ignore);
}
// Reports the inverse of the world's matrix, which stores whether two layers collide. Without a
// system no pair counts as ignored.
bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    return sys && !sys->world().GetLayerCollision(a, b);
}
Vec2 Physics2D::gravity() {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    // Without a system this reports a fixed default of 9.81 downwards, whatever was passed to
    // SetGravity before.
    return sys ? sys->world().Gravity() : Vec2{0, -9.81f};
}
void Physics2D::SetGravity(Vec2 gravity) {
    if (PhysicsSystem* sys = PhysicsSystem::Instance()) sys->world().SetGravity(gravity);
}
bool Physics2D::queriesHitTriggers() {
    PhysicsSystem* sys = PhysicsSystem::Instance();
    return !sys || sys->world().QueriesHitTriggers();
}
void Physics2D::SetQueriesHitTriggers(bool hit) {
    if (PhysicsSystem* sys = PhysicsSystem::Instance()) sys->world().SetQueriesHitTriggers(hit);
}
// Full sync over all layers, for code that needs the world up to date outside a step or query.
void Physics2D::SyncTransforms() {
    Synced();
}

}  // namespace engine
