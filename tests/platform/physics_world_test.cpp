#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;

BodyId Body(PhysicsWorld& w, BodyType type, Vec2 pos, Vec2 vel = {}, float gravityScale = 1) {
    BodyDef d;
    d.type = type;
    d.position = pos;
    d.velocity = vel;
    d.gravityScale = gravityScale;
    return w.CreateBody(d);
}

ShapeId Box(PhysicsWorld& w, BodyId b, Vec2 size, bool trigger = false, int layer = 0) {
    BoxDef d;
    d.size = size;
    d.isTrigger = trigger;
    d.layer = layer;
    return w.CreateBox(b, d);
}

ShapeId Circle(PhysicsWorld& w, BodyId b, float radius, float restitution = 0, int layer = 0) {
    CircleDef d;
    d.radius = radius;
    d.restitution = restitution;
    d.layer = layer;
    return w.CreateCircle(b, d);
}

struct Counts {
    int enters = 0, exits = 0;
};

}  // namespace

// A moving body sweeps across a resting one; the pair must report exactly one enter and one exit,
// whatever the body kinds (colliders moved by hand without a rigid body are static bodies).
TEST(PhysicsWorld, TriggerEnterAndExitOncePerPair) {
    struct Case {
        const char* name;
        BodyType mover, rest;
        bool moverTrigger, restTrigger;
        int expected;
    };
    const Case cases[] = {
        {"kinematic trigger vs static solid", BodyType::Kinematic, BodyType::Static, true, false, 1},
        {"kinematic trigger vs kinematic trigger", BodyType::Kinematic, BodyType::Kinematic, true, true, 1},
        {"kinematic solid vs static trigger", BodyType::Kinematic, BodyType::Static, false, true, 1},
        {"dynamic trigger vs static trigger", BodyType::Dynamic, BodyType::Static, true, true, 1},
        {"dynamic solid vs kinematic trigger", BodyType::Dynamic, BodyType::Kinematic, false, true, 1},
        {"static trigger moved by hand vs static trigger", BodyType::Static, BodyType::Static, true, true, 1},
        {"static solid moved by hand vs static trigger", BodyType::Static, BodyType::Static, false, true, 1},
        {"two solids never trigger", BodyType::Kinematic, BodyType::Static, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w({0, 0});
        BodyId rest = Body(w, c.rest, {0, 0});
        ShapeId restShape = Box(w, rest, {1, 1}, c.restTrigger);
        BodyId mover = Body(w, c.mover, {-3, 0}, {5, 0}, 0);
        ShapeId moverShape = Box(w, mover, {0.5f, 0.5f}, c.moverTrigger);
        Counts n;
        for (int i = 0; i < 60; ++i) {
            if (c.mover == BodyType::Static) w.SetTransform(mover, {-3 + 5 * kDt * (i + 1), 0}, 0);
            w.Step(kDt);
            for (const TriggerEvent& e : w.TriggerEnters()) {
                ++n.enters;
                EXPECT_TRUE(w.IsTrigger(e.trigger));
                EXPECT_TRUE((e.trigger == restShape && e.other == moverShape) ||
                            (e.trigger == moverShape && e.other == restShape));
            }
            n.exits += int(w.TriggerExits().size());
        }
        EXPECT_GT(w.Position(mover).x, 2.0f);
        EXPECT_EQ(n.enters, c.expected);
        EXPECT_EQ(n.exits, c.expected);
        EXPECT_TRUE(w.ContactBegins().empty());
    }
}

// Trigger pairs between two layers are searched from the layer with fewer triggers: when more
// shots than units appear, the searching side flips without a false exit or enter, and pairs
// within one layer still count once.
TEST(PhysicsWorld, TriggerPairsSurviveTheSearchingSideFlipping) {
    PhysicsWorld w({0, 0});
    const int units = 10, shots = 12;
    w.SetLayerCollision(shots, shots, false);
    ShapeId u0 = Box(w, Body(w, BodyType::Static, {0, 0}), {1, 1}, true, units);
    ShapeId u1 = Box(w, Body(w, BodyType::Static, {0.5f, 0}), {1, 1}, true, units);
    BodyId shotBody = Body(w, BodyType::Kinematic, {0.25f, 0}, {}, 0);
    ShapeId shot = Box(w, shotBody, {0.2f, 0.2f}, true, shots);
    auto pairs = [](const std::vector<TriggerEvent>& events) {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (const TriggerEvent& e : events) out.emplace_back(std::min(e.trigger.index, e.other.index),
                                                              std::max(e.trigger.index, e.other.index));
        std::sort(out.begin(), out.end());
        return out;
    };
    using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
    w.Step(kDt);
    EXPECT_EQ(pairs(w.TriggerEnters()), (Pairs{{u0.index, u1.index}, {u0.index, shot.index}, {u1.index, shot.index}}));
    for (int i = 0; i < 3; ++i) {  // two, three, then four shots against two units
        Box(w, Body(w, BodyType::Kinematic, {20.0f + i, 0}, {}, 0), {0.2f, 0.2f}, true, shots);
        w.Step(kDt);
        EXPECT_TRUE(w.TriggerEnters().empty()) << i + 2 << " shots";
        EXPECT_TRUE(w.TriggerExits().empty()) << i + 2 << " shots";
    }
    w.SetTransform(shotBody, {5, 0}, 0);
    w.Step(kDt);
    EXPECT_EQ(pairs(w.TriggerExits()), (Pairs{{u0.index, shot.index}, {u1.index, shot.index}}));
    EXPECT_TRUE(w.TriggerEnters().empty());
}

// A world of static bodies moved by hand (every battle shape) takes a shortcut through its step:
// triggers must still follow shapes that change layer or become triggers, and bodies that start
// to move (created, or turned dynamic) must fall and touch again.
TEST(PhysicsWorld, StaticOnlyWorldFollowsShapeChangesAndWakesForMovingBodies) {
    PhysicsWorld w;
    const int ground = 0, units = 3, elsewhere = 4;
    w.SetLayerCollision(elsewhere, ground, false);
    ShapeId floor = Box(w, Body(w, BodyType::Static, {0, 0}), {20, 1});
    BodyId unitBody = Body(w, BodyType::Static, {0, 0.5f});
    ShapeId unit = Box(w, unitBody, {1, 1}, false, elsewhere);
    w.Step(kDt);
    w.SetTrigger(unit, true);  // a trigger now, but on a layer that does not meet the floor
    w.Step(kDt);
    EXPECT_TRUE(w.TriggerEnters().empty());
    w.SetLayer(unit, units);
    w.Step(kDt);
    ASSERT_EQ(w.TriggerEnters().size(), 1u);
    EXPECT_EQ(w.TriggerEnters()[0].other, floor);
    w.SetTransform(unitBody, {30, 0.5f}, 0);
    w.Step(kDt);
    EXPECT_EQ(w.TriggerExits().size(), 1u);

    // A ball dropped into that world lands on the floor; a static box turned dynamic falls.
    BodyId ball = Body(w, BodyType::Dynamic, {0, 2});
    Circle(w, ball, 0.25f);
    BodyId crate = Body(w, BodyType::Static, {5, 3});
    Box(w, crate, {0.5f, 0.5f});
    w.SetType(crate, BodyType::Dynamic);
    int landings = 0;
    for (int i = 0; i < 100; ++i) {
        w.Step(kDt);
        landings += int(w.ContactBegins().size());
    }
    EXPECT_GE(landings, 2);
    EXPECT_LT(w.Position(ball).y, 1);
    EXPECT_LT(w.Position(crate).y, 1);
}

TEST(PhysicsWorld, LayerMatrixGatesTriggersAndContacts) {
    PhysicsWorld w;
    w.SetLayerCollision(3, 4, false);
    EXPECT_FALSE(w.GetLayerCollision(4, 3));
    EXPECT_EQ(w.LayerCollisionMask(3), kAllLayers & ~(1u << 4));

    BodyId ground = Body(w, BodyType::Static, {0, 0});
    Box(w, ground, {10, 1}, false, 4);
    BodyId sensor = Body(w, BodyType::Static, {0, 3});
    Box(w, sensor, {10, 1}, true, 4);
    BodyId ball = Body(w, BodyType::Dynamic, {0, 6});
    Circle(w, ball, 0.25f, 0, 3);
    int events = 0;
    for (int i = 0; i < 100; ++i) {
        w.Step(kDt);
        events += int(w.TriggerEnters().size() + w.ContactBegins().size());
    }
    EXPECT_EQ(events, 0);
    EXPECT_LT(w.Position(ball).y, -1.0f);  // fell through the ground

    // Re-enabling the pair takes effect on shapes that already exist.
    w.SetLayerCollision(3, 4, true);
    w.SetTransform(ball, {0, 6}, 0);
    w.SetVelocity(ball, {0, 0});
    int enters = 0, contacts = 0;
    for (int i = 0; i < 100; ++i) {
        w.Step(kDt);
        enters += int(w.TriggerEnters().size());
        contacts += int(w.ContactBegins().size());
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(contacts, 1);
    EXPECT_NEAR(w.Position(ball).y, 0.75f, 0.05f);  // resting on the ground
}

// A ball bouncing between two walls without gravity: one contact event per wall touch, each with
// the impact velocity and a normal across the wall.
TEST(PhysicsWorld, CollisionEnterOncePerBounce) {
    PhysicsWorld w({0, 0});
    BodyId left = Body(w, BodyType::Static, {-3, 0});
    ShapeId leftWall = Box(w, left, {1, 10});
    BodyId right = Body(w, BodyType::Static, {3, 0});
    ShapeId rightWall = Box(w, right, {1, 10});
    BodyDef d;
    d.type = BodyType::Dynamic;
    d.velocity = {6, 0};
    d.bullet = true;
    BodyId ball = w.CreateBody(d);
    ShapeId ballShape = Circle(w, ball, 0.25f, 1.0f);

    int flips = 0, contacts = 0;
    float vx = 6;
    for (int i = 0; i < 300; ++i) {
        w.Step(kDt);
        for (const ContactEvent& e : w.ContactBegins()) {
            ++contacts;
            bool ballIsA = e.a == ballShape;
            ShapeId wall = ballIsA ? e.b : e.a;
            EXPECT_TRUE(wall == leftWall || wall == rightWall);
            EXPECT_NEAR(std::fabs(e.relativeVelocity.x), 6.0f, 0.1f);
            EXPECT_NEAR(std::fabs(e.normal.x), 1.0f, 1e-3f);
            EXPECT_NEAR(std::fabs(e.point.x), 2.5f, 0.05f);
        }
        float now = w.Velocity(ball).x;
        if ((now > 0) != (vx > 0)) ++flips;
        vx = now;
    }
    EXPECT_GE(flips, 4);
    EXPECT_EQ(contacts, flips);
    EXPECT_NEAR(std::fabs(vx), 6.0f, 0.1f);  // restitution 1 keeps the speed
}

TEST(PhysicsWorld, RaycastRespectsLayerMaskAndDistance) {
    PhysicsWorld w;
    ShapeId at[3];
    for (int i = 0; i < 3; ++i)
        at[i] = Box(w, Body(w, BodyType::Static, {2.0f * (i + 1), 0}), {1, 1}, i == 1, i + 1);
    struct Case {
        uint32_t mask;
        float distance;
        int expect;  // index into at[], -1 for no hit
        float hitDistance;
    };
    const Case cases[] = {
        {kAllLayers, 100, 0, 1.5f},
        {(1u << 2) | (1u << 3), 100, 1, 3.5f},  // a trigger is hit like any shape
        {1u << 3, 100, 2, 5.5f},
        {1u << 3, 5.0f, -1, 0},
        {1u << 5, 100, -1, 0},
        {0, 100, -1, 0},
        {kAllLayers, INFINITY, 0, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " distance " << c.distance);
        auto hit = w.Raycast({0, 0}, {3, 0}, c.distance, c.mask);  // direction need not be unit
        ASSERT_EQ(hit.has_value(), c.expect >= 0);
        if (!hit) continue;
        EXPECT_EQ(hit->shape, at[c.expect]);
        EXPECT_NEAR(hit->distance, c.hitDistance, 1e-4f);
        EXPECT_NEAR(hit->point.x, c.hitDistance, 1e-4f);
        EXPECT_NEAR(hit->normal.x, -1.0f, 1e-4f);
    }
    auto all = w.RaycastAll({0, 0}, {1, 0}, 100, kAllLayers);
    ASSERT_EQ(all.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(all[i].shape, at[i]);
    EXPECT_EQ(w.RaycastAll({0, 0}, {1, 0}, 100, (1u << 1) | (1u << 3)).size(), 2u);

    w.SetQueriesHitTriggers(false);
    auto skip = w.Raycast({0, 0}, {1, 0}, 100, (1u << 2) | (1u << 3));
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->shape, at[2]);
}

// The touch query: a zero-direction ray tests the point itself; a ray starting inside a shape
// hits it at distance 0.
TEST(PhysicsWorld, ZeroDirectionRayTestsThePoint) {
    PhysicsWorld w;
    const int slot = 6;
    ShapeId cell = Box(w, Body(w, BodyType::Static, {1, 1}), {1, 1}, false, slot);
    ShapeId other = Box(w, Body(w, BodyType::Static, {1, 1}), {1, 1}, false, 2);
    struct Case {
        Vec2 point, dir;
        uint32_t mask;
        bool hit;
    };
    const Case cases[] = {
        {{1.2f, 0.8f}, {0, 0}, 1u << slot, true},  {{1.6f, 1.0f}, {0, 0}, 1u << slot, false},
        {{1.2f, 0.8f}, {0, 0}, 1u << 3, false},    {{1.2f, 0.8f}, {1, 0}, 1u << slot, true},  // starts inside
        {{1.6f, 1.0f}, {1, 0}, 1u << slot, false},  // outside, pointing away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " dir " << c.dir.x);
        auto hit = w.Raycast(c.point, c.dir, 100, c.mask);
        ASSERT_EQ(hit.has_value(), c.hit);
        if (!hit) continue;
        EXPECT_EQ(hit->shape, cell);
        EXPECT_EQ(hit->distance, 0.0f);
        EXPECT_EQ(hit->point, c.point);
    }
    auto both = w.RaycastAll({1, 1}, {0, 0}, 100);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].shape, cell);  // creation order
    EXPECT_EQ(both[1].shape, other);
}

TEST(PhysicsWorld, OverlapQueries) {
    PhysicsWorld w;
    ShapeId a = Box(w, Body(w, BodyType::Static, {0, 0}), {1, 1}, false, 1);
    ShapeId b = Circle(w, Body(w, BodyType::Dynamic, {3, 0}, {}, 0), 0.5f, 0, 2);
    BodyId rotated = Body(w, BodyType::Kinematic, {0, 3});
    w.SetTransform(rotated, {0, 3}, 45);
    ShapeId c = Box(w, rotated, {1, 1}, true, 1);
    struct Case {
        const char* name;
        std::vector<QueryHit> hits;
        std::vector<ShapeId> expected;
    };
    const Case cases[] = {
        {"point in box", w.OverlapPointAll({0.4f, 0.4f}), {a}},
        {"point in rotated box corner gap", w.OverlapPointAll({0.45f, 3.45f}), {}},
        {"point on rotated box diagonal", w.OverlapPointAll({0, 3.65f}), {c}},
        {"circle reaching two shapes", w.OverlapCircleAll({1.5f, 0}, 1.1f), {a, b}},
        {"circle masked to layer 2", w.OverlapCircleAll({1.5f, 0}, 1.1f, 1u << 2), {b}},
        {"circle touching nothing", w.OverlapCircleAll({1.5f, 1.5f}, 0.3f), {}},
        {"wide box", w.OverlapBoxAll({1.5f, 1.5f}, {6, 5}, 0), {a, b, c}},
        {"thin box between", w.OverlapBoxAll({1.5f, 0}, {1.5f, 0.2f}, 0), {}},
        {"thin box turned onto the circle", w.OverlapBoxAll({1.5f, 0}, {0.2f, 4}, 90), {a, b}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        ASSERT_EQ(cs.hits.size(), cs.expected.size());
        for (size_t i = 0; i < cs.hits.size(); ++i) EXPECT_EQ(cs.hits[i].shape, cs.expected[i]);
    }
}

// Handlers may destroy what an event names; handles then stop resolving, and a new shape that
// reuses the slot is a new pair.
TEST(PhysicsWorld, StaleHandlesAndRecreatedShapes) {
    PhysicsWorld w({0, 0});
    int marker = 7;
    BodyId target = Body(w, BodyType::Static, {0, 0});
    BoxDef td;
    td.user = &marker;
    ShapeId targetShape = w.CreateBox(target, td);
    BodyId bullet = Body(w, BodyType::Kinematic, {0, 0});
    ShapeId first = Box(w, bullet, {0.2f, 0.2f}, true);
    w.Step(kDt);
    ASSERT_EQ(w.TriggerEnters().size(), 1u);
    EXPECT_EQ(w.TriggerEnters()[0].otherUser, &marker);
    EXPECT_EQ(w.ShapeUser(targetShape), &marker);

    w.DestroyShape(first);
    EXPECT_FALSE(w.IsValid(first));
    EXPECT_FALSE(w.IsValid(w.TriggerEnters()[0].trigger));
    ShapeId second = Box(w, bullet, {0.2f, 0.2f}, true);
    EXPECT_EQ(second.index, first.index);
    EXPECT_NE(second, first);
    w.Step(kDt);
    ASSERT_EQ(w.TriggerEnters().size(), 1u);
    EXPECT_EQ(w.TriggerEnters()[0].trigger, second);
    EXPECT_TRUE(w.TriggerExits().empty());  // no exit for a destroyed shape

    w.DestroyBody(bullet);
    EXPECT_FALSE(w.IsValid(bullet));
    EXPECT_FALSE(w.IsValid(second));
    w.SetVelocity(bullet, {1, 1});  // no-ops on stale handles
    w.AddForce(bullet, {1, 1});
    EXPECT_EQ(w.Position(bullet), Vec2{});
    EXPECT_FALSE(w.CreateBox(bullet, BoxDef{}));
    BodyId reused = Body(w, BodyType::Dynamic, {5, 5});
    EXPECT_EQ(reused.index, bullet.index);
    EXPECT_FALSE(w.IsValid(bullet));
    EXPECT_TRUE(w.IsValid(reused));
    w.Step(kDt);
    EXPECT_TRUE(w.TriggerEnters().empty() && w.TriggerExits().empty());
}

TEST(PhysicsWorld, ForcesAndBodySettings) {
    PhysicsWorld w({0, -10});
    BodyId b = Body(w, BodyType::Dynamic, {0, 0}, {}, 0);
    Circle(w, b, 0.5f);
    float mass = w.Mass(b);
    EXPECT_NEAR(mass, kPi * 0.25f, 1e-4f);
    w.AddForce(b, {10, 0}, ForceMode::Impulse);
    EXPECT_NEAR(w.Velocity(b).x, 10 / mass, 1e-4f);
    w.AddForce(b, {0, 50});  // spread over the next step
    w.Step(kDt);
    EXPECT_NEAR(w.Velocity(b).y, 50 * kDt / mass, 1e-4f);
    w.SetGravityScale(b, 1);
    float vy = w.Velocity(b).y;
    w.Step(kDt);
    EXPECT_NEAR(w.Velocity(b).y, vy - 10 * kDt, 1e-4f);

    w.SetBullet(b, true);
    EXPECT_TRUE(w.IsBullet(b));
    w.SetType(b, BodyType::Kinematic);
    EXPECT_EQ(w.GetType(b), BodyType::Kinematic);
    w.SetTransform(b, {1, 2}, 30);
    EXPECT_EQ(w.Position(b), (Vec2{1, 2}));
    EXPECT_NEAR(w.AngleDeg(b), 30, 1e-4f);
}

TEST(PhysicsWorld, GroundPlaneRay) {
    PhysicsWorld w;
    const int ground = 7;
    EXPECT_FALSE(w.RaycastGround(Vec2{1, 2}));  // no ground layer yet
    w.SetGroundLayer(ground);
    struct Case {
        Vec3 origin, dir;
        float maxDistance;
        uint32_t mask;
        std::optional<Vec3> hit;
    };
    const Case cases[] = {
        {{1, 2, -10}, {0, 0, 1}, 100, 1u << ground, Vec3{1, 2, 0}},
        {{0, 0, -10}, {1, 0, 1}, 100, 1u << ground, Vec3{10, 0, 0}},
        {{1, 2, -10}, {0, 0, 1}, 5, 1u << ground, std::nullopt},
        {{1, 2, -10}, {0, 0, -1}, 100, 1u << ground, std::nullopt},  // pointing away
        {{1, 2, -10}, {1, 0, 0}, 100, 1u << ground, std::nullopt},   // parallel
        {{1, 2, -10}, {0, 0, 1}, 100, 1u << 6, std::nullopt},
    };
    for (const Case& c : cases) {
        auto hit = w.RaycastGround(c.origin, c.dir, c.maxDistance, c.mask);
        ASSERT_EQ(hit.has_value(), c.hit.has_value());
        if (!hit) continue;
        EXPECT_NEAR(hit->x, c.hit->x, 1e-4f);
        EXPECT_NEAR(hit->y, c.hit->y, 1e-4f);
        EXPECT_EQ(hit->z, 0.0f);
    }
    EXPECT_EQ(*w.RaycastGround(Vec2{3, -1}), (Vec3{3, -1, 0}));
}

// A collider that grows (a scale tween) keeps its overlaps: no second enter, and an exit only
// once it no longer overlaps. A fixed mass survives shape changes.
TEST(PhysicsWorld, ReshapingKeepsOverlapsAndFixedMass) {
    PhysicsWorld w({0, 0});
    ShapeId wall = Box(w, Body(w, BodyType::Static, {1, 0}), {0.5f, 0.5f});
    BodyId b = Body(w, BodyType::Dynamic, {0, 0}, {}, 0);
    w.SetMass(b, 2);
    ShapeId grow = Box(w, b, {1.6f, 1}, true);
    EXPECT_NEAR(w.Mass(b), 2, 1e-5f);
    w.Step(kDt);
    ASSERT_EQ(w.TriggerEnters().size(), 1u);
    for (float size : {1.8f, 2.5f, 3.0f}) {
        ASSERT_TRUE(w.SetBoxGeometry(grow, {0, 0}, {size, size}, 10));
        w.Step(kDt);
        EXPECT_TRUE(w.TriggerEnters().empty() && w.TriggerExits().empty()) << size;
    }
    EXPECT_NEAR(w.Mass(b), 2, 1e-5f);
    EXPECT_TRUE(w.TestPoint(grow, {1.1f, 1.1f}));
    EXPECT_FALSE(w.TestPoint(grow, {1.3f, 1.3f}));   // inside only without the 10 degree turn
    EXPECT_FALSE(w.SetCircleGeometry(grow, {}, 1));  // a box stays a box
    ASSERT_TRUE(w.SetBoxGeometry(grow, {-2, 0}, {0.5f, 0.5f}, 0));
    w.Step(kDt);
    ASSERT_EQ(w.TriggerExits().size(), 1u);
    EXPECT_EQ(w.TriggerExits()[0].other, wall);
    w.SetMass(b, 0);  // back to the mass of the shapes (density 1)
    EXPECT_NEAR(w.Mass(b), 0.25f, 1e-5f);
}
