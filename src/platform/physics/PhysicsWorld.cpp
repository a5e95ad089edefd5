/*
 * Keeps a Box2D world behind index-and-generation handles and adds its own trigger detection,
 * events and queries. Public methods turn a handle into a slot in Impl, act on the Box2D object
 * there and return a neutral default for a stale handle. Step clears the event lists, lets Box2D
 * move bodies while BeginContact records solid contacts, then finds the overlapping trigger pairs
 * and compares them with those of the step before to make enter and exit events. Point, ray and
 * shape queries ask Box2D's broad phase for candidates, filter them by layer and trigger flag,
 * then test them exactly. Bodies and shapes may not be created or destroyed while Step runs.
 */
#include "platform/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// With both sides at the limit the box is 0.001 by 0.001, an area of 1e-6 against a float epsilon
// of about 1.2e-7.
constexpr float kMinHalfExtent = 0.0005f;  // keeps the polygon area above Box2D's epsilon
constexpr float kMinRadius = 0.001f;
constexpr float kMaxRayLength = 1e6f;  // an "infinite" ray, long enough for any scene

b2Vec2 ToB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}
b2BodyType ToB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Static:
            break;
    }
    // Static is returned after the switch, so a value outside the enum becomes static as well.
    return b2_staticBody;
}
BodyType FromB2(b2BodyType t) {
    switch (t) {
        case b2_kinematicBody:
            return BodyType::Kinematic;
        case b2_dynamicBody:
            return BodyType::Dynamic;
        case b2_staticBody:
            break;
    }
    return BodyType::Static;
}
bool ValidLayer(int layer) {
    return layer >= 0 && layer < kPhysicsLayerCount;
}
bool Finite(float v) {
    return std::isfinite(v);
}
// Keeps NaN and infinity out of Box2D, where one bad number would spread to whatever the body
// touches.
float SafeFloat(float v, float fallback = 0) {
    return Finite(v) ? v : fallback;
}
// Puts the lower index in the high half, so both orders give one key: PairKey(7, 3) and PairKey(3,
// 7) are both 0x0000000300000007. Sorting the keys groups them by lower index.
uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

}  // namespace

// Owns the Box2D world and the slot tables behind the handles. A fixture's user data holds its
// index in shapes, which is how callbacks and queries get from Box2D back to a slot. The per-layer
// counts, triggerShapes and movingBodies repeat facts held elsewhere, so code that changes a
// layer, a trigger flag or a body type must update them too.
struct PhysicsWorld::Impl : b2ContactFilter, b2ContactListener {
    struct BodySlot {
        b2Body* body = nullptr;
        // Raised when the body is destroyed, so an old handle no longer matches once the slot is
        // reused.
        uint32_t generation = 1;
        void* user = nullptr;
        std::vector<uint32_t> shapes;
        float fixedMass = 0;  // > 0: kept whatever the shapes
    };
    struct ShapeSlot {
        b2Fixture* fixture = nullptr;
        uint32_t generation = 1;
        // Index into bodies, not a handle. It stays good because destroying a body removes its
        // shapes first.
        uint32_t body = 0;
        uint64_t serial = 0;  // creation order, for stable query results
        void* user = nullptr;
        int layer = 0;
        bool trigger = false;
    };

    b2World world;
    int velocityIterations = 8;
    int positionIterations = 3;
    std::vector<BodySlot> bodies{1};  // slot 0 unused: index 0 means "no body"
    std::vector<ShapeSlot> shapes{1};
    std::vector<uint32_t> freeBodies, freeShapes;
    std::vector<uint32_t> triggerShapes;  // indices of every live trigger shape
    // Live shapes per layer, kept as they come and go (bodies are never disabled, so every
    // shape has a proxy): the trigger pass reads them each step instead of counting.
    uint32_t triggersOn[kPhysicsLayerCount] = {};
    uint32_t solidsOn[kPhysicsLayerCount] = {};
    // Dynamic and kinematic bodies: with none, a step can move nothing and touch nothing.
    int movingBodies = 0;
    // Slot indices are reused and so say nothing about age; this counter only goes up.
    uint64_t nextSerial = 1;
    // Bit b of matrix[a] says whether layers a and b meet. SetLayerCollision writes both halves,
    // so reading one side is enough.
    uint32_t matrix[kPhysicsLayerCount];
    std::vector<uint64_t> triggerPairs;  // sorted; overlapping after the last step
    std::vector<uint64_t> pairsNow, pairsDiff;  // the step's scratch, kept for their capacity
    // Points at the caller's event list during the Box2D part of Step and is null otherwise, which
    // makes BeginContact ignore contacts outside it.
    std::vector<ContactEvent>* pendingContacts = nullptr;
    bool stepping = false;

    // Box2D keeps the raw pointer to this, so an Impl must not be copied or moved; PhysicsWorld
    // holds it on the heap.
    explicit Impl(Vec2 gravity) : world(ToB2(gravity)) {
        std::fill(std::begin(matrix), std::end(matrix), kAllLayers);
        world.SetContactFilter(this);
        world.SetContactListener(this);
    }

    // -- handle resolution --
    BodySlot* Resolve(BodyId id) {
        // A handle {4, 1} whose body was destroyed fails here: first because the slot's pointer is
        // null, and after reuse because the slot's generation is 2.
        if (id.index == 0 || id.index >= bodies.size()) return nullptr;
        BodySlot& s = bodies[id.index];
        return s.body && s.generation == id.generation ? &s : nullptr;
    }
    const BodySlot* Resolve(BodyId id) const { return const_cast<Impl*>(this)->Resolve(id); }
    ShapeSlot* Resolve(ShapeId id) {
        if (id.index == 0 || id.index >= shapes.size()) return nullptr;
        ShapeSlot& s = shapes[id.index];
        return s.fixture && s.generation == id.generation ? &s : nullptr;
    }
    const ShapeSlot* Resolve(ShapeId id) const { return const_cast<Impl*>(this)->Resolve(id); }
    ShapeId IdOf(uint32_t index) const { return {index, shapes[index].generation}; }
    static uint32_t IndexOf(b2Fixture* f) { return static_cast<uint32_t>(f->GetUserData().pointer); }

    bool LayersMeet(int a, int b) const {
        return ValidLayer(a) && ValidLayer(b) && (matrix[a] & (1u << b)) != 0;
    }
    // The shared filter of the queries. The slot must be live, since its fixture is read; callers
    // get the index from a fixture Box2D has just reported.
    bool Searchable(const ShapeSlot& s, uint32_t mask, bool hitTriggers) const {
        return ValidLayer(s.layer) && (mask & (1u << s.layer)) && (hitTriggers || !s.trigger) &&
               s.fixture->GetBody()->IsEnabled();
    }

    // -- Box2D callbacks: record only, the world is locked --
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        // Triggers are found by our own overlap pass, so Box2D keeps no sensor contacts.
        if (a->IsSensor() || b->IsSensor()) return false;
        // Overriding this replaces Box2D's category and mask bits, so the matrix alone decides
        // which solid layers meet.
        return LayersMeet(shapes[IndexOf(a)].layer, shapes[IndexOf(b)].layer);
    }
    // Copies what the event needs at once, because the contact and its manifold belong to Box2D
    // and change after the callback.
    void BeginContact(b2Contact* contact) override {
        if (!pendingContacts) return;
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) return;
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        int n = contact->GetManifold()->pointCount;
        b2Vec2 p = wm.points[0];
        // Two points mean an edge lies on an edge; their midpoint stands for the contact, so (1,
        // 0) and (3, 0) give (2, 0).
        if (n == 2) p = 0.5f * (wm.points[0] + wm.points[1]);
        uint32_t ia = IndexOf(fa), ib = IndexOf(fb);
        ContactEvent e;
        e.a = IdOf(ia);
        e.b = IdOf(ib);
        e.userA = shapes[ia].user;
        e.userB = shapes[ib].user;
        e.point = FromB2(p);
        e.normal = FromB2(wm.normal);
        // Speed of b as seen from a, with spin included because it is measured at the contact
        // point. Box2D's normal runs from A to B, so a negative dot product with it means the
        // shapes are closing.
        e.relativeVelocity = FromB2(fb->GetBody()->GetLinearVelocityFromWorldPoint(p) -
                                    fa->GetBody()->GetLinearVelocityFromWorldPoint(p));
        pendingContacts->push_back(e);
    }

    // -- trigger overlap pass --
    struct Collect : b2QueryCallback {
        std::vector<b2Fixture*>* out;
        bool ReportFixture(b2Fixture* f) override {
            out->push_back(f);
            return true;
        }
    };
    std::vector<b2Fixture*> scratch;

    // Fills scratch with the fixtures whose broad-phase boxes meet the given box. Those boxes are
    // fattened, so callers still need an exact test. The next call overwrites scratch, so a result
    // must be used up before another query starts.
    void QueryFixtures(const b2AABB& box) {
        scratch.clear();
        Collect cb;
        cb.out = &scratch;
        world.QueryAABB(&cb, box);
    }

    // Whether triggers on layer a look for those on layer b. Every pair of triggers is tested
    // from one side only: between two layers from the one with fewer triggers this step (so a
    // few shots look for the many units, not each unit for the shots), within one layer from
    // the lower slot.
    static bool SearchedFrom(int a, int b, const uint32_t* triggersOn) {
        // With 3 triggers on layer 5 and 200 on layer 2, layer 5 searches and layer 2 does not.
        // With 4 on each the counts tie, and layer 2 searches as the lower number.
        return a == b || triggersOn[a] < triggersOn[b] || (triggersOn[a] == triggersOn[b] && a < b);
    }

    // Reads the slot's current layer and trigger flag, so take a shape off before changing either
    // and add it back after. A delta of -1 works on the unsigned counter by wrapping around.
    void CountShape(const ShapeSlot& s, int delta) {
        (s.trigger ? triggersOn : solidsOn)[s.layer] += delta;
    }

    // Works out from the counts which layers have triggers worth testing, then for each such
    // trigger collects nearby fixtures and tests them exactly. The result is sorted and without
    // duplicates, as the set differences in Step require. Layer rules are read afresh here, so a
    // changed matrix or layer shows in the next step.
    void FindTriggerPairs(std::vector<uint64_t>& out) {
        out.clear();
        uint32_t solidLayers = 0;
        for (int l = 0; l < kPhysicsLayerCount; ++l)
            if (solidsOn[l]) solidLayers |= 1u << l;
        // A trigger queries when it can meet a solid shape or triggers that its side looks for.
        uint32_t queries = 0;
        for (int a = 0; a < kPhysicsLayerCount; ++a) {
            if (!triggersOn[a] || matrix[a] == 0) continue;
            bool any = (solidLayers & matrix[a]) != 0;
            for (int b = 0; b < kPhysicsLayerCount && !any; ++b)
                any = triggersOn[b] && (matrix[a] & (1u << b)) && SearchedFrom(a, b, triggersOn);
            if (any) queries |= 1u << a;
        }
        // The output is already empty, so pairs left from the step before still turn into exits.
        if (!queries) return;  // no trigger can meet anything this step
        for (uint32_t s : triggerShapes) {
            const ShapeSlot& S = shapes[s];
            if (!ValidLayer(S.layer) || !(queries & (1u << S.layer))) continue;
            b2Body* bs = S.fixture->GetBody();
            if (!bs->IsEnabled()) continue;
            b2AABB box;
            S.fixture->GetShape()->ComputeAABB(&box, bs->GetTransform(), 0);
            QueryFixtures(box);
            for (b2Fixture* f : scratch) {
                uint32_t o = IndexOf(f);
                b2Body* bo = f->GetBody();
                // Shapes of one body move together and are not reported against each other.
                if (o == s || bo == bs) continue;
                if (!LayersMeet(S.layer, shapes[o].layer)) continue;
                if (shapes[o].trigger) {
                    if (!SearchedFrom(S.layer, shapes[o].layer, triggersOn)) continue;
                    if (shapes[o].layer == S.layer && o < s) continue;  // the lower slot tests it
                }
                // Tested in slot order, so a pair gives the same answer from either side.
                const bool sFirst = !shapes[o].trigger || s < o;
                const b2Fixture* first = sFirst ? S.fixture : f;
                const b2Fixture* second = sFirst ? f : S.fixture;
                // Child index 0 is enough because circles and polygons have a single child.
                if (b2TestOverlap(first->GetShape(), 0, second->GetShape(), 0, first->GetBody()->GetTransform(),
                                  second->GetBody()->GetTransform()))
                    out.push_back(PairKey(s, o));
            }
        }
        // Order depends on the tree and on which side searched, so sorting also gives events a
        // steady order.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    // Unpacks a key and puts the trigger in the first place. For a key of slots 3 and 7 where only
    // 7 is a trigger, the event names 7 first; when both are triggers the lower slot stays first.
    TriggerEvent MakeTriggerEvent(uint64_t key) const {
        uint32_t a = uint32_t(key >> 32), b = uint32_t(key & 0xffffffffu);
        if (!shapes[a].trigger && shapes[b].trigger) std::swap(a, b);
        return {IdOf(a), IdOf(b), shapes[a].user, shapes[b].user};
    }

    // Drops a shape's overlaps when it goes away, so no exit is reported for them. If they stayed,
    // a new shape reusing the slot could be taken for the old one, and the event would carry the
    // new shape's handle.
    void ForgetPairsOf(uint32_t index) {
        std::erase_if(triggerPairs, [index](uint64_t k) {
            return uint32_t(k >> 32) == index || uint32_t(k & 0xffffffffu) == index;
        });
    }

    // -- creation and destruction --
    ShapeId AddShape(BodySlot& b, uint32_t bodyIndex, const ShapeDef& def, const b2Shape& shape) {
        ShapeId id = AddShapeRaw(b, bodyIndex, def, shape);
        // CreateFixture may have recomputed the mass from densities, so a fixed mass has to be put
        // back.
        ApplyMass(b);
        return id;
    }
    ShapeId AddShapeRaw(BodySlot& b, uint32_t bodyIndex, const ShapeDef& def, const b2Shape& shape) {
        b2FixtureDef fd;
        // Box2D clones the shape into the fixture, so callers can pass a local one.
        fd.shape = &shape;
        fd.density = std::max(0.0f, SafeFloat(def.density));
        fd.friction = std::max(0.0f, SafeFloat(def.friction));
        fd.restitution = std::max(0.0f, SafeFloat(def.restitution));
        fd.isSensor = def.isTrigger;
        uint32_t index;
        // Takes the slot freed last before growing the table. Growing can move the slots, so the
        // reference below is taken only afterwards.
        if (!freeShapes.empty()) {
            index = freeShapes.back();
            freeShapes.pop_back();
        } else {
            index = static_cast<uint32_t>(shapes.size());
            shapes.emplace_back();
        }
        fd.userData.pointer = index;
        ShapeSlot& s = shapes[index];
        s.body = bodyIndex;
        s.serial = nextSerial++;
        s.user = def.user;
        // An unknown layer becomes 0. CountShape uses the layer as an array index and masks shift
        // by it, so a stored layer has to be in range.
        s.layer = ValidLayer(def.layer) ? def.layer : 0;
        s.trigger = def.isTrigger;
        // Made after the slot is filled, so the slot already describes the shape when Box2D first
        // knows the fixture.
        s.fixture = b.body->CreateFixture(&fd);
        b.shapes.push_back(index);
        if (s.trigger) triggerShapes.push_back(index);
        CountShape(s, 1);
        return {index, s.generation};
    }

    // Frees the slot and undoes the bookkeeping of AddShapeRaw. Pass false when the whole body is
    // about to be destroyed, which takes its fixtures with it. The body's own list of shapes is
    // left to the caller, so DestroyBody can loop over that list while calling this.
    void RemoveShape(uint32_t index, bool destroyFixture) {
        ShapeSlot& s = shapes[index];
        if (destroyFixture) s.fixture->GetBody()->DestroyFixture(s.fixture);
        if (s.trigger) std::erase(triggerShapes, index);
        // Must run while the layer and trigger flag are still those the shape was counted under.
        CountShape(s, -1);
        ForgetPairsOf(index);
        s.fixture = nullptr;
        s.user = nullptr;
        ++s.generation;
        freeShapes.push_back(index);
    }

    // Flags the fixture's contacts to be judged again and touches its proxies so that new pairs
    // can form. ShouldCollide is asked during the next step, not here.
    void Refilter(ShapeSlot& s) { s.fixture->Refilter(); }

    // Box2D recomputes the mass from densities whenever shapes change; a fixed mass wins.
    static void ApplyMass(BodySlot& b) {
        // Without a fixed mass the value from densities stands. Static and kinematic bodies are
        // skipped, but their fixedMass is kept and takes effect if they turn dynamic.
        if (b.fixedMass <= 0 || b.body->GetType() != b2_dynamicBody) return;
        b2MassData md;
        // Starts again from the densities, so repeated calls do not scale a mass that was already
        // scaled.
        b.body->ResetMassData();
        b.body->GetMassData(&md);
        // A body whose shapes weigh nothing has no ratio to scale by; 1 avoids dividing by zero.
        float scale = md.mass > 0 ? b.fixedMass / md.mass : 1.0f;
        // Box2D gives the inertia about the body origin, so the part due to the centre's offset is
        // taken off, the rest scaled, and the offset added for the new mass. For mass 2, centre at
        // distance 1, inertia 5 and fixed mass 6: (5 - 2) * 3 + 6 = 15.
        md.I = md.I > 0 ? (md.I - md.mass * b2Dot(md.center, md.center)) * scale +
                              b.fixedMass * b2Dot(md.center, md.center)
                        : md.I;
        md.mass = b.fixedMass;
        b.body->SetMassData(&md);
    }
    // After an in-place shape change: fresh broad-phase boxes and mass.
    void Resynchronize(ShapeSlot& s) {
        b2Body* body = s.fixture->GetBody();
        body->ResetMassData();
        ApplyMass(bodies[s.body]);
        // The pose does not change, but setting it makes Box2D recompute the broad-phase boxes,
        // which still fit the old shape.
        body->SetTransform(body->GetPosition(), body->GetAngle());
        // A sleeping body would otherwise not react to its new outline or mass.
        body->SetAwake(true);
    }
};

// ---------------------------------------------------------------------------------------------
// world

PhysicsWorld::PhysicsWorld(Vec2 gravity) : impl_(std::make_unique<Impl>(gravity)) {}
// Defined here because the unique_ptr needs the complete Impl type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetGravity(Vec2 gravity) {
    impl_->world.SetGravity(ToB2(gravity));
}
Vec2 PhysicsWorld::Gravity() const {
    return FromB2(impl_->world.GetGravity());
}

void PhysicsWorld::SetIterations(int velocity, int position) {
    impl_->velocityIterations = std::max(1, velocity);
    impl_->positionIterations = std::max(1, position);
}

// Advances the simulation once and rebuilds the three event lists, so events must be read before
// the next call. A zero, negative, NaN or infinite dt leaves the lists empty and the recorded
// pairs untouched, so the next real step still reports the changes.
void PhysicsWorld::Step(float dt) {
    assert(!impl_->stepping && "PhysicsWorld::Step is not re-entrant");
    triggerEnters_.clear();
    triggerExits_.clear();
    contactBegins_.clear();
    // Written as !(dt > 0) so that NaN is turned away too.
    if (impl_->stepping || !(dt > 0) || !Finite(dt)) return;
    impl_->stepping = true;
    impl_->pendingContacts = &contactBegins_;
    if (impl_->movingBodies == 0 && impl_->world.GetContactCount() == 0) {
        // Only static bodies (shapes moved by hand): the step would integrate nothing and make no
        // contact (two static bodies never touch), so only the broad phase's pending moves are
        // settled, as the step would have done first.
        const_cast<b2ContactManager&>(impl_->world.GetContactManager()).FindNewContacts();
    } else {
        impl_->world.Step(dt, impl_->velocityIterations, impl_->positionIterations);
    }
    impl_->pendingContacts = nullptr;

    std::vector<uint64_t>& now = impl_->pairsNow;
    impl_->FindTriggerPairs(now);
    std::vector<uint64_t>& before = impl_->triggerPairs;
    std::vector<uint64_t>& diff = impl_->pairsDiff;
    diff.clear();
    // Both lists are sorted. With pairs {P, Q} before and {Q, R} now, this yields R as an enter
    // and the reversed call below yields P as an exit; Q lasts and makes no event.
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(diff));
    for (uint64_t k : diff) triggerEnters_.push_back(impl_->MakeTriggerEvent(k));
    diff.clear();
    std::set_difference(before.begin(), before.end(), now.begin(), now.end(), std::back_inserter(diff));
    for (uint64_t k : diff) triggerExits_.push_back(impl_->MakeTriggerEvent(k));
    // Swapping instead of copying lets both buffers keep their capacity; FindTriggerPairs clears
    // the old one next time.
    before.swap(now);
    impl_->stepping = false;
}

// ---------------------------------------------------------------------------------------------
// layers

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    uint32_t* m = impl_->matrix;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Existing solid contacts between those layers must be re-judged.
    for (auto& s : impl_->shapes)
        if (s.fixture && (s.layer == a || s.layer == b)) impl_->Refilter(s);
}

bool PhysicsWorld::GetLayerCollision(int a, int b) const {
    return impl_->LayersMeet(a, b);
}
uint32_t PhysicsWorld::LayerCollisionMask(int layer) const {
    return ValidLayer(layer) ? impl_->matrix[layer] : 0u;
}

// ---------------------------------------------------------------------------------------------
// bodies

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    assert(!impl_->stepping);
    if (impl_->stepping) return {};
    b2BodyDef bd;
    bd.type = ToB2(def.type);
    bd.position = ToB2({SafeFloat(def.position.x), SafeFloat(def.position.y)});
    bd.angle = SafeFloat(def.angleDeg) * kDeg2Rad;
    bd.linearVelocity = ToB2({SafeFloat(def.velocity.x), SafeFloat(def.velocity.y)});
    bd.angularVelocity = SafeFloat(def.angularVelocityDeg) * kDeg2Rad;
    bd.gravityScale = SafeFloat(def.gravityScale, 1);
    bd.linearDamping = std::max(0.0f, SafeFloat(def.linearDamping));
    bd.angularDamping = std::max(0.0f, SafeFloat(def.angularDamping));
    bd.fixedRotation = def.fixedRotation;
    bd.bullet = def.bullet;
    uint32_t index;
    if (!impl_->freeBodies.empty()) {
        index = impl_->freeBodies.back();
        impl_->freeBodies.pop_back();
    } else {
        index = static_cast<uint32_t>(impl_->bodies.size());
        impl_->bodies.emplace_back();
    }
    bd.userData.pointer = index;
    auto& slot = impl_->bodies[index];
    slot.body = impl_->world.CreateBody(&bd);
    if (bd.type != b2_staticBody) ++impl_->movingBodies;
    slot.user = def.user;
    slot.shapes.clear();
    return {index, slot.generation};
}

// Frees the body and its shapes, which makes their handles stale. A handle that is already stale
// is ignored, so destroying twice does no harm to a later owner of the slot.
void PhysicsWorld::DestroyBody(BodyId id) {
    assert(!impl_->stepping);
    auto* b = impl_->Resolve(id);
    if (!b || impl_->stepping) return;
    for (uint32_t s : b->shapes) impl_->RemoveShape(s, false);
    // The type must be read before Box2D frees the body.
    if (b->body->GetType() != b2_staticBody) --impl_->movingBodies;
    impl_->world.DestroyBody(b->body);  // destroys its fixtures too
    b->body = nullptr;
    b->user = nullptr;
    b->shapes.clear();
    ++b->generation;
    impl_->freeBodies.push_back(id.index);
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return impl_->Resolve(id) != nullptr;
}

BodyType PhysicsWorld::GetType(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b ? FromB2(b->body->GetType()) : BodyType::Static;
}
void PhysicsWorld::SetType(BodyId id, BodyType type) {
    if (auto* b = impl_->Resolve(id)) {
        // Adds the change in "is moving": static to dynamic gives 1 - 0 = 1, dynamic to kinematic
        // 1 - 1 = 0, dynamic to static 0 - 1 = -1. It compares with the old type, so it comes
        // before SetType.
        impl_->movingBodies += (ToB2(type) != b2_staticBody) - (b->body->GetType() != b2_staticBody);
        b->body->SetType(ToB2(type));
        // SetType recomputes the mass from densities.
        Impl::ApplyMass(*b);
    }
}
Vec2 PhysicsWorld::Position(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b ? FromB2(b->body->GetPosition()) : Vec2{};
}
float PhysicsWorld::AngleDeg(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b ? b->body->GetAngle() * kRad2Deg : 0.0f;
}
void PhysicsWorld::SetTransform(BodyId id, Vec2 position, float angleDeg) {
    auto* b = impl_->Resolve(id);
    // One bad number rejects the whole move, so the body never gets half of a new pose.
    if (!b || !Finite(position.x) || !Finite(position.y) || !Finite(angleDeg)) return;
    b->body->SetTransform(ToB2(position), angleDeg * kDeg2Rad);
    // Box2D does not wake a body that is placed by hand.
    b->body->SetAwake(true);
}
Vec2 PhysicsWorld::Velocity(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b ? FromB2(b->body->GetLinearVelocity()) : Vec2{};
}
void PhysicsWorld::SetVelocity(BodyId id, Vec2 v) {
    auto* b = impl_->Resolve(id);
    if (b && Finite(v.x) && Finite(v.y)) b->body->SetLinearVelocity(ToB2(v));
}
float PhysicsWorld::AngularVelocityDeg(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b ? b->body->GetAngularVelocity() * kRad2Deg : 0.0f;
}
void PhysicsWorld::SetAngularVelocityDeg(BodyId id, float w) {
    auto* b = impl_->Resolve(id);
    if (b && Finite(w)) b->body->SetAngularVelocity(w * kDeg2Rad);
}
void PhysicsWorld::AddForce(BodyId id, Vec2 force, ForceMode mode) {
    auto* b = impl_->Resolve(id);
    if (!b || !Finite(force.x) || !Finite(force.y)) return;
    // An impulse changes the velocity at once; a force is gathered and applied over the next step.
    // Both wake the body.
    if (mode == ForceMode::Impulse)
        b->body->ApplyLinearImpulseToCenter(ToB2(force), true);
    else
        b->body->ApplyForceToCenter(ToB2(force), true);
}
float PhysicsWorld::GravityScale(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b ? b->body->GetGravityScale() : 1.0f;
}
void PhysicsWorld::SetGravityScale(BodyId id, float scale) {
    auto* b = impl_->Resolve(id);
    if (b && Finite(scale)) {
        b->body->SetGravityScale(scale);
        // A sleeping body is not integrated and would not notice its new gravity.
        b->body->SetAwake(true);
    }
}
void PhysicsWorld::SetBullet(BodyId id, bool bullet) {
    if (auto* b = impl_->Resolve(id)) b->body->SetBullet(bullet);
}
bool PhysicsWorld::IsBullet(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b && b->body->IsBullet();
}
void PhysicsWorld::SetFixedRotation(BodyId id, bool fixed) {
    if (auto* b = impl_->Resolve(id)) {
        b->body->SetFixedRotation(fixed);  // resets the mass data
        Impl::ApplyMass(*b);
    }
}
void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    if (auto* b = impl_->Resolve(id)) {
        b->body->SetLinearDamping(std::max(0.0f, SafeFloat(linear)));
        b->body->SetAngularDamping(std::max(0.0f, SafeFloat(angular)));
    }
}
float PhysicsWorld::Mass(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b ? b->body->GetMass() : 0.0f;
}
// Fixes the mass whatever the shapes weigh. Zero or less removes the fixed mass: ResetMassData
// brings back the mass from densities and ApplyMass then returns early.
void PhysicsWorld::SetMass(BodyId id, float mass) {
    auto* b = impl_->Resolve(id);
    if (!b || !Finite(mass)) return;
    b->fixedMass = std::max(0.0f, mass);
    b->body->ResetMassData();
    Impl::ApplyMass(*b);
}
bool PhysicsWorld::IsAwake(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b && b->body->IsAwake();
}
void* PhysicsWorld::BodyUser(BodyId id) const {
    auto* b = impl_->Resolve(id);
    return b ? b->user : nullptr;
}
void PhysicsWorld::SetBodyUser(BodyId id, void* user) {
    if (auto* b = impl_->Resolve(id)) b->user = user;
}
// Handles come in creation order, since new shapes are appended and erasing keeps the order of the
// rest.
std::vector<ShapeId> PhysicsWorld::Shapes(BodyId id) const {
    std::vector<ShapeId> out;
    if (auto* b = impl_->Resolve(id))
        for (uint32_t s : b->shapes) out.push_back(impl_->IdOf(s));
    return out;
}

// ---------------------------------------------------------------------------------------------
// shapes

ShapeId PhysicsWorld::CreateBox(BodyId id, const BoxDef& def) {
    assert(!impl_->stepping);
    auto* b = impl_->Resolve(id);
    if (!b || impl_->stepping) return {};
    // Size is the full width and Box2D wants half. A size of (-2, 0) gives half extents of 1 and
    // 0.0005: the sign is dropped and a flat side is raised to the minimum.
    float hx = std::max(kMinHalfExtent, std::fabs(SafeFloat(def.size.x)) * 0.5f);
    float hy = std::max(kMinHalfExtent, std::fabs(SafeFloat(def.size.y)) * 0.5f);
    b2PolygonShape box;
    box.SetAsBox(hx, hy, ToB2({SafeFloat(def.offset.x), SafeFloat(def.offset.y)}),
                 SafeFloat(def.angleDeg) * kDeg2Rad);
    return impl_->AddShape(*b, id.index, def, box);
}

ShapeId PhysicsWorld::CreateCircle(BodyId id, const CircleDef& def) {
    assert(!impl_->stepping);
    auto* b = impl_->Resolve(id);
    if (!b || impl_->stepping) return {};
    b2CircleShape circle;
    circle.m_p = ToB2({SafeFloat(def.offset.x), SafeFloat(def.offset.y)});
    circle.m_radius = std::max(kMinRadius, std::fabs(SafeFloat(def.radius)));
    return impl_->AddShape(*b, id.index, def, circle);
}

void PhysicsWorld::DestroyShape(ShapeId id) {
    assert(!impl_->stepping);
    auto* s = impl_->Resolve(id);
    if (!s || impl_->stepping) return;
    auto& body = impl_->bodies[s->body];
    // RemoveShape does not touch the body's list, so the index is taken out here; left in, it
    // would later name whichever shape reuses the slot.
    std::erase(body.shapes, id.index);
    impl_->RemoveShape(id.index, true);
    // Destroying the fixture made Box2D recompute the mass.
    Impl::ApplyMass(body);
}

bool PhysicsWorld::IsValid(ShapeId id) const {
    return impl_->Resolve(id) != nullptr;
}

BodyId PhysicsWorld::Body(ShapeId id) const {
    auto* s = impl_->Resolve(id);
    return s ? BodyId{s->body, impl_->bodies[s->body].generation} : BodyId{};
}
void* PhysicsWorld::ShapeUser(ShapeId id) const {
    auto* s = impl_->Resolve(id);
    return s ? s->user : nullptr;
}
void PhysicsWorld::SetShapeUser(ShapeId id, void* user) {
    if (auto* s = impl_->Resolve(id)) s->user = user;
}
int PhysicsWorld::Layer(ShapeId id) const {
    auto* s = impl_->Resolve(id);
    return s ? s->layer : 0;
}
// Moves the shape's count along with its layer, then has its solid contacts judged again. An
// invalid layer is ignored here, while creation turns it into 0.
void PhysicsWorld::SetLayer(ShapeId id, int layer) {
    auto* s = impl_->Resolve(id);
    if (!s || !ValidLayer(layer) || s->layer == layer) return;
    impl_->CountShape(*s, -1);
    s->layer = layer;
    impl_->CountShape(*s, 1);
    impl_->Refilter(*s);
}
bool PhysicsWorld::IsTrigger(ShapeId id) const {
    auto* s = impl_->Resolve(id);
    return s && s->trigger;
}
// Keeps four things in step: the slot's flag, the layer counts, Box2D's sensor flag and
// triggerShapes. Recorded overlaps are left alone, so those the next Step no longer finds are
// reported as exits.
void PhysicsWorld::SetTrigger(ShapeId id, bool trigger) {
    auto* s = impl_->Resolve(id);
    if (!s || s->trigger == trigger) return;
    impl_->CountShape(*s, -1);
    s->trigger = trigger;
    impl_->CountShape(*s, 1);
    s->fixture->SetSensor(trigger);
    if (trigger)
        impl_->triggerShapes.push_back(id.index);
    else
        std::erase(impl_->triggerShapes, id.index);
    impl_->Refilter(*s);  // drops or restores its solid contacts
}
float PhysicsWorld::Friction(ShapeId id) const {
    auto* s = impl_->Resolve(id);
    return s ? s->fixture->GetFriction() : 0.0f;
}
void PhysicsWorld::SetFriction(ShapeId id, float friction) {
    // Box2D mixes friction when a contact is made, so contacts that already exist keep their old
    // value.
    if (auto* s = impl_->Resolve(id)) s->fixture->SetFriction(std::max(0.0f, SafeFloat(friction)));
}
float PhysicsWorld::Restitution(ShapeId id) const {
    auto* s = impl_->Resolve(id);
    return s ? s->fixture->GetRestitution() : 0.0f;
}
void PhysicsWorld::SetRestitution(ShapeId id, float restitution) {
    if (auto* s = impl_->Resolve(id)) s->fixture->SetRestitution(std::max(0.0f, SafeFloat(restitution)));
}
void PhysicsWorld::SetDensity(ShapeId id, float density) {
    if (auto* s = impl_->Resolve(id)) {
        s->fixture->SetDensity(std::max(0.0f, SafeFloat(density)));
        // SetDensity alone does not change the body's mass.
        s->fixture->GetBody()->ResetMassData();
        Impl::ApplyMass(impl_->bodies[s->body]);
    }
}
// Rewrites the polygon inside the existing fixture, so the handle, user pointer, layer and
// recorded overlaps survive. Returns false for a stale handle, for a circle and while a step is
// running.
bool PhysicsWorld::SetBoxGeometry(ShapeId id, Vec2 offset, Vec2 size, float angleDeg) {
    auto* s = impl_->Resolve(id);
    if (!s || impl_->stepping || s->fixture->GetType() != b2Shape::e_polygon) return false;
    float hx = std::max(kMinHalfExtent, std::fabs(SafeFloat(size.x)) * 0.5f);
    float hy = std::max(kMinHalfExtent, std::fabs(SafeFloat(size.y)) * 0.5f);
    static_cast<b2PolygonShape*>(s->fixture->GetShape())
        ->SetAsBox(hx, hy, ToB2({SafeFloat(offset.x), SafeFloat(offset.y)}), SafeFloat(angleDeg) * kDeg2Rad);
    impl_->Resynchronize(*s);
    return true;
}
// The circle counterpart of SetBoxGeometry, with the same reasons to return false.
bool PhysicsWorld::SetCircleGeometry(ShapeId id, Vec2 offset, float radius) {
    auto* s = impl_->Resolve(id);
    if (!s || impl_->stepping || s->fixture->GetType() != b2Shape::e_circle) return false;
    auto* circle = static_cast<b2CircleShape*>(s->fixture->GetShape());
    circle->m_p = ToB2({SafeFloat(offset.x), SafeFloat(offset.y)});
    circle->m_radius = std::max(kMinRadius, std::fabs(SafeFloat(radius)));
    impl_->Resynchronize(*s);
    return true;
}
bool PhysicsWorld::TestPoint(ShapeId id, Vec2 point) const {
    auto* s = impl_->Resolve(id);
    return s && Finite(point.x) && Finite(point.y) && s->fixture->TestPoint(ToB2(point));
}
Rect PhysicsWorld::Bounds(ShapeId id) const {
    auto* s = impl_->Resolve(id);
    if (!s) return {};
    b2AABB box;
    s->fixture->GetShape()->ComputeAABB(&box, s->fixture->GetBody()->GetTransform(), 0);
    // Only polygons need this: a circle's radius is its real size. A box 2 wide comes back as 2 +
    // 2 * b2_polygonRadius before the skin is taken off both sides.
    if (s->fixture->GetType() == b2Shape::e_polygon) {
        // Box2D pads polygons with a collision skin; report the box itself.
        b2Vec2 skin(b2_polygonRadius, b2_polygonRadius);
        box.lowerBound += skin;
        box.upperBound -= skin;
    }
    return {box.lowerBound.x, box.lowerBound.y, box.upperBound.x - box.lowerBound.x,
            box.upperBound.y - box.lowerBound.y};
}

// ---------------------------------------------------------------------------------------------
// queries

namespace {

// Gathers ray hits in three parallel vectors, where entry k of each describes the same hit. With
// closestOnly they hold at most one entry.
struct RayCollect : b2RayCastCallback {
    const PhysicsWorld::Impl* impl;
    uint32_t mask;
    bool hitTriggers;
    bool closestOnly;
    std::vector<std::pair<uint32_t, float>> hits;  // shape index, fraction
    std::vector<b2Vec2> normals;
    std::vector<b2Vec2> points;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
};

}  // namespace

// Kept out of the anonymous namespace's class body so it can read Impl's members.
float RayCollect::ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) {
    uint32_t index = PhysicsWorld::Impl::IndexOf(f);
    if (!impl->Searchable(impl->shapes[index], mask, hitTriggers)) return -1;  // ignore, go on
    if (closestOnly) {
        // Later reports come from a ray already cut at this fraction, so a new hit can simply
        // replace the one before.
        hits.assign(1, {index, fraction});
        normals.assign(1, normal);
        points.assign(1, point);
        return fraction;  // clip the ray here
    }
    hits.push_back({index, fraction});
    normals.push_back(normal);
    points.push_back(point);
    // Keeps the ray at full length, so shapes farther along are reported too.
    return 1;
}

namespace {

// The world's own ray cast, except that shapes the query cannot report are passed over before
// their exact test (a laser's ray crosses the whole board with its slots and its own side). The
// answers are the same: a passed-over shape never clipped the ray.
struct RayFilter {
    const b2BroadPhase* broadPhase;
    RayCollect* cb;
    float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
        auto* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* f = proxy->fixture;
        const auto& slot = cb->impl->shapes[PhysicsWorld::Impl::IndexOf(f)];
        // A negative value tells the tree to go on without shortening the ray.
        if (!cb->impl->Searchable(slot, cb->mask, cb->hitTriggers)) return -1;
        b2RayCastOutput out;
        // A miss returns the current limit, which leaves the ray as long as it was.
        if (!f->RayCast(&out, input, proxy->childIndex)) return input.maxFraction;
        const float fraction = out.fraction;
        // The hit lies at that fraction of the way from p1 to p2: 0.25 between (0, 0) and (8, 0)
        // is (2, 0).
        const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
        return cb->ReportFixture(f, point, out.normal, fraction);
    }
};

void CastRay(const PhysicsWorld::Impl& impl, RayCollect& cb, b2Vec2 from, b2Vec2 to) {
    RayFilter filter{&impl.world.GetContactManager().m_broadPhase, &cb};
    b2RayCastInput input;
    input.p1 = from;
    input.p2 = to;
    input.maxFraction = 1.0f;
    filter.broadPhase->RayCast(&filter, input);
}

}  // namespace

// Returns the shapes that contain the point, oldest first. A box of zero size picks the candidates
// and TestPoint decides. Uses the shared scratch list although the method is const.
std::vector<QueryHit> PhysicsWorld::OverlapPointAll(Vec2 point, uint32_t layerMask) const {
    std::vector<QueryHit> out;
    if (!Finite(point.x) || !Finite(point.y)) return out;
    b2AABB box;
    box.lowerBound = box.upperBound = ToB2(point);
    impl_->QueryFixtures(box);
    std::vector<uint32_t> found;
    for (b2Fixture* f : impl_->scratch) {
        uint32_t i = Impl::IndexOf(f);
        if (impl_->Searchable(impl_->shapes[i], layerMask, queriesHitTriggers_) && f->TestPoint(ToB2(point)))
            found.push_back(i);
    }
    // Tree order changes as shapes move and slot indices are reused, so the serial is what gives a
    // repeatable order.
    std::sort(found.begin(), found.end(),
              [&](uint32_t a, uint32_t b) { return impl_->shapes[a].serial < impl_->shapes[b].serial; });
    for (uint32_t i : found) out.push_back({impl_->IdOf(i), impl_->shapes[i].user});
    return out;
}

std::optional<QueryHit> PhysicsWorld::OverlapPoint(Vec2 point, uint32_t layerMask) const {
    auto all = OverlapPointAll(point, layerMask);
    if (all.empty()) return std::nullopt;
    // The oldest of the shapes under the point.
    return all.front();
}

// Returns the shapes that contain the origin, in creation order, and then the others along the ray
// by distance. Box2D's ray cast does not report a shape the ray starts inside, hence the separate
// point query.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vec2 origin, Vec2 direction, float distance,
                                                 uint32_t layerMask) const {
    std::vector<RaycastHit> out;
    if (!Finite(origin.x) || !Finite(origin.y) || std::isnan(distance)) return out;
    Vec2 dir = Finite(direction.x) && Finite(direction.y) ? direction.Normalized() : Vec2{};
    // Shapes around the origin are hit first, at distance 0.
    for (const QueryHit& h : OverlapPointAll(origin, layerMask)) {
        RaycastHit r;
        r.shape = h.shape;
        r.user = h.user;
        r.point = origin;
        r.normal = -dir;
        out.push_back(r);
    }
    // An infinite distance becomes kMaxRayLength, which keeps the end point finite. Fractions are
    // of this shortened length.
    float length = std::min(distance, kMaxRayLength);
    // Without a usable direction or length the shapes around the origin are still returned.
    if (dir == Vec2{} || !(length > 0)) return out;

    RayCollect cb;
    cb.impl = impl_.get();
    cb.mask = layerMask;
    cb.hitTriggers = queriesHitTriggers_;
    cb.closestOnly = false;
    CastRay(*impl_, cb, ToB2(origin), ToB2(origin + dir * length));
    size_t inside = out.size();
    for (size_t k = 0; k < cb.hits.size(); ++k) {
        auto [index, fraction] = cb.hits[k];
        // A shape with the origin on its edge can be found by both the point query and the ray;
        // the first report is kept.
        bool dup = std::any_of(out.begin(), out.begin() + inside,
                               [&](const RaycastHit& h) { return h.shape.index == index; });
        if (dup) continue;
        RaycastHit r;
        r.shape = impl_->IdOf(index);
        r.user = impl_->shapes[index].user;
        r.point = FromB2(cb.points[k]);
        r.normal = FromB2(cb.normals[k]);
        r.fraction = fraction;
        // A fraction of 0.25 on a ray of length 8 is a distance of 2.
        r.distance = fraction * length;
        out.push_back(r);
    }
    // Sorts only the ray's part and leaves the shapes around the origin in front. Equal distances
    // fall back to age, so the tree's order does not show.
    std::stable_sort(out.begin() + inside, out.end(), [&](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return impl_->shapes[a.shape.index].serial < impl_->shapes[b.shape.index].serial;
    });
    return out;
}

// Gives the nearest hit. A shape around the origin wins without a ray being cast, the oldest one
// if there are several, and its normal faces back along the direction. Otherwise the ray is cut at
// each hit, so the last one recorded is the nearest.
std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                                uint32_t layerMask) const {
    if (!Finite(origin.x) || !Finite(origin.y) || std::isnan(distance)) return std::nullopt;
    Vec2 dir = Finite(direction.x) && Finite(direction.y) ? direction.Normalized() : Vec2{};
    if (auto inside = OverlapPoint(origin, layerMask)) {
        RaycastHit r;
        r.shape = inside->shape;
        r.user = inside->user;
        r.point = origin;
        r.normal = -dir;
        return r;
    }
    float length = std::min(distance, kMaxRayLength);
    if (dir == Vec2{} || !(length > 0)) return std::nullopt;
    RayCollect cb;
    cb.impl = impl_.get();
    cb.mask = layerMask;
    cb.hitTriggers = queriesHitTriggers_;
    cb.closestOnly = true;
    CastRay(*impl_, cb, ToB2(origin), ToB2(origin + dir * length));
    if (cb.hits.empty()) return std::nullopt;
    RaycastHit r;
    r.shape = impl_->IdOf(cb.hits[0].first);
    r.user = impl_->shapes[cb.hits[0].first].user;
    r.point = FromB2(cb.points[0]);
    r.normal = FromB2(cb.normals[0]);
    r.fraction = cb.hits[0].second;
    r.distance = r.fraction * length;
    return r;
}

namespace {

// Shared by the circle and box queries. The shape is given in its own coordinates and placed by
// xf; its bounding box picks candidates, b2TestOverlap decides, and the hits come back oldest
// first.
std::vector<QueryHit> OverlapShape(PhysicsWorld::Impl& impl, const b2Shape& shape, const b2Transform& xf,
                                   uint32_t mask, bool hitTriggers) {
    std::vector<QueryHit> out;
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    impl.QueryFixtures(box);
    std::vector<uint32_t> found;
    for (b2Fixture* f : impl.scratch) {
        uint32_t i = PhysicsWorld::Impl::IndexOf(f);
        if (!impl.Searchable(impl.shapes[i], mask, hitTriggers)) continue;
        if (b2TestOverlap(&shape, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform())) found.push_back(i);
    }
    std::sort(found.begin(), found.end(),
              [&](uint32_t a, uint32_t b) { return impl.shapes[a].serial < impl.shapes[b].serial; });
    for (uint32_t i : found) out.push_back({impl.IdOf(i), impl.shapes[i].user});
    return out;
}

}  // namespace

std::vector<QueryHit> PhysicsWorld::OverlapCircleAll(Vec2 center, float radius, uint32_t layerMask) const {
    if (!Finite(center.x) || !Finite(center.y) || !Finite(radius) || radius < 0) return {};
    b2CircleShape circle;
    // A radius of 0 is allowed and acts as a tiny circle, while a negative one has already
    // returned nothing.
    circle.m_radius = std::max(kMinRadius, radius);
    b2Transform xf(ToB2(center), b2Rot(0));
    return OverlapShape(*impl_, circle, xf, layerMask, queriesHitTriggers_);
}

std::vector<QueryHit> PhysicsWorld::OverlapBoxAll(Vec2 center, Vec2 size, float angleDeg,
                                                  uint32_t layerMask) const {
    // Bad numbers give an empty result here, where the create methods would replace them with 0.
    if (!Finite(center.x) || !Finite(center.y) || !Finite(size.x) || !Finite(size.y) || !Finite(angleDeg))
        return {};
    b2PolygonShape box;
    box.SetAsBox(std::max(kMinHalfExtent, std::fabs(size.x) * 0.5f),
                 std::max(kMinHalfExtent, std::fabs(size.y) * 0.5f));
    b2Transform xf(ToB2(center), b2Rot(angleDeg * kDeg2Rad));
    return OverlapShape(*impl_, box, xf, layerMask, queriesHitTriggers_);
}

// ---------------------------------------------------------------------------------------------
// ground plane

std::optional<Vec3> PhysicsWorld::RaycastGround(Vec3 origin, Vec3 direction, float maxDistance,
                                                uint32_t layerMask) const {
    // The ground is the plane z = 0, not a shape, so its layer is checked by hand; an invalid
    // ground layer turns the ground off.
    if (!ValidLayer(groundLayer_) || !(layerMask & (1u << groundLayer_))) return std::nullopt;
    Vec3 dir = direction.Normalized();
    // A ray almost parallel to the plane would make the division below blow up.
    if (std::fabs(dir.z) < 1e-6f || std::isnan(maxDistance)) return std::nullopt;
    // From height 10 along (0.6, 0, -0.8), t is -10 / -0.8 = 12.5 and the ray lands 7.5 along x.
    // The direction has unit length, so t can be compared with maxDistance.
    float t = -origin.z / dir.z;
    // A negative t means the plane lies behind the origin; the negated test also rejects NaN.
    if (!(t >= 0) || t > maxDistance) return std::nullopt;
    Vec3 hit = origin + dir * t;
    // Removes the rounding error left by the multiplication.
    hit.z = 0;
    if (!Finite(hit.x) || !Finite(hit.y)) return std::nullopt;
    return hit;
}

// The flat counterpart: the point already lies on the plane, so it only gains a z of 0 and no
// layer mask is applied.
std::optional<Vec3> PhysicsWorld::RaycastGround(Vec2 worldPoint) const {
    if (!ValidLayer(groundLayer_) || !Finite(worldPoint.x) || !Finite(worldPoint.y)) return std::nullopt;
    return Vec3{worldPoint, 0};
}

}  // namespace engine
