#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Time.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneObject.h"
#include "platform/tween/Tweens.h"

using namespace engine;

namespace {

// Writes down every contact it hears about.
struct ContactRecorder : ComponentT<ContactRecorder> {
    std::vector<std::string> enters, exits, collisions;
    std::function<void(Collider2D&)> onEnter;
    Collision2D last;
    void OnTriggerEnter2D(Collider2D& other) override {
        enters.push_back(other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit2D(Collider2D& other) override { exits.push_back(other.gameObject().name()); }
    void OnCollisionEnter2D(Collision2D& c) override {
        collisions.push_back(c.gameObject().name());
        last = c;
    }
};

// Moves its object by hand every frame, as projectiles do.
struct Mover : ComponentT<Mover> {
    Vec2 velocity;
    void Update() override {
        Vec3 p = transform().position();
        transform().SetPosition(p + Vec3(velocity * Time::deltaTime(), 0));
    }
};

class Physics : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng().AddSystem(std::make_unique<PhysicsSystem>());
        eng().AddSystem(std::make_unique<TweenSystem>());
    }
    SceneObject* Box(const char* name, Vec2 at, Vec2 size, bool trigger, int layer = 0,
                     SceneObject* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent);
        o->SetLayer(layer);
        o->transform().SetPosition(Vec3(at, 0));
        auto* c = o->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return o;
    }
};

}  // namespace

// A projectile moved by hand (no rigid body) flies past three units; each trigger contact
// reaches every enabled component of both objects, once per pair.
TEST_F(Physics, TriggersReachEveryComponentOfBothObjectsOncePerPair) {
    const int enemy = 10;
    SceneObject* units[3];
    ContactRecorder* unitRec[3];
    for (int i = 0; i < 3; ++i) {
        std::string name = "unit" + std::to_string(i);
        units[i] = Box(name.c_str(), {2.0f + 2 * i, 0}, {0.8f, 1.2f}, true, enemy);
        unitRec[i] = units[i]->AddComponent<ContactRecorder>();
    }
    SceneObject* bullet = Box("bullet", {0, 0}, {0.3f, 0.15f}, true, 12);
    auto* a = bullet->AddComponent<ContactRecorder>();
    auto* b = bullet->AddComponent<ContactRecorder>();
    auto* off = bullet->AddComponent<ContactRecorder>();
    off->SetEnabled(false);
    bullet->AddComponent<Mover>()->velocity = {8, 0};

    eng().RunFrames(60);  // 1 s: 8 units of flight
    std::vector<std::string> all = {"unit0", "unit1", "unit2"};
    EXPECT_EQ(a->enters, all);
    EXPECT_EQ(b->enters, all);
    EXPECT_EQ(a->exits, all);
    EXPECT_TRUE(off->enters.empty());
    for (ContactRecorder* r : unitRec) {
        EXPECT_EQ(r->enters, std::vector<std::string>{"bullet"});
        EXPECT_EQ(r->exits, std::vector<std::string>{"bullet"});
    }
}

// Two enemies overlap where the projectile lands: the first contact's handler returns the
// projectile (deactivates it), and nothing else is delivered for it.
TEST_F(Physics, HandlerThatDisablesItsObjectStopsFurtherContacts) {
    SceneObject* e1 = Box("e1", {1, 0}, {1, 1}, true, 10);
    SceneObject* e2 = Box("e2", {1, 0.2f}, {1, 1}, true, 10);
    auto* r1 = e1->AddComponent<ContactRecorder>();
    auto* r2 = e2->AddComponent<ContactRecorder>();
    SceneObject* bullet = Box("bullet", {-1, 0}, {0.2f, 0.2f}, true, 12);
    auto* hits = bullet->AddComponent<ContactRecorder>();
    hits->onEnter = [bullet](Collider2D&) { bullet->SetActive(false); };
    auto* second = bullet->AddComponent<ContactRecorder>();
    bullet->AddComponent<Mover>()->velocity = {6, 0};
    eng().RunFrames(30);
    EXPECT_EQ(hits->enters.size(), 1u);
    EXPECT_TRUE(second->enters.empty());
    // e1 heard of the bullet before the bullet's own handler ran; e2 never does. (The two enemies
    // overlap each other too, which both hear about.)
    EXPECT_EQ(r1->enters, (std::vector<std::string>{"e2", "bullet"}));
    EXPECT_EQ(r2->enters, std::vector<std::string>{"e1"});
    EXPECT_FALSE(bullet->GetComponent<BoxCollider2D>()->isInWorld());
    EXPECT_TRUE(Physics2D::OverlapPointAll({1, 0}, Layers::Mask(12)).empty());
}

TEST_F(Physics, NoStepWhileGameTimeIsStopped) {
    SceneObject* unit = Box("unit", {1, 0}, {1, 1}, true, 10);
    auto* rec = unit->AddComponent<ContactRecorder>();
    SceneObject* bullet = Box("bullet", {-1, 0}, {0.2f, 0.2f}, true, 12);
    Time::SetTimeScale(0);
    eng().RunFrames(5);
    bullet->transform().SetPosition({1, 0, 0});
    eng().RunFrames(30);
    EXPECT_TRUE(rec->enters.empty());
    // Queries still see where things are.
    EXPECT_EQ(Physics2D::OverlapPoint({1.05f, 0}, Layers::Mask(12)), bullet->GetComponent<Collider2D>());
    Time::SetTimeScale(1);
    eng().RunFrames(3);
    EXPECT_EQ(rec->enters, std::vector<std::string>{"bullet"});
}

// The bouncing ball: a dynamic body pushed by a force, bouncing off walls tagged "MapCollider".
TEST_F(Physics, BallBouncesOffWallsAndFollowsItsBody) {
    Physics2D::SetGravity({0, 0});
    SceneObject* walls = SceneObject::Create("walls");
    for (float x : {-2.0f, 2.0f}) {
        SceneObject* w = Box(x < 0 ? "left" : "right", {x, 0}, {0.5f, 10}, false, 0, walls);
        w->SetTag("MapCollider");
    }
    SceneObject* ball = SceneObject::Create("ball");
    auto* rb = ball->AddComponent<Rigidbody2D>();
    rb->SetSharedMaterial(PhysicsMaterial2D{0, 1});
    rb->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
    ball->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    auto* rec = ball->AddComponent<ContactRecorder>();
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
    rb->AddForce({250, 0});  // over one 0.02 s step: 5 units per second
    eng().RunFrames(2);
    EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-3f);
    EXPECT_NEAR(ball->transform().position().x, rb->position().x, 1e-6f);
    EXPECT_GT(ball->transform().position().x, 0.0f);

    eng().RunFrames(120);
    ASSERT_GE(rec->collisions.size(), 3u);
    EXPECT_EQ(rec->collisions[0], "right");
    EXPECT_EQ(rec->collisions[1], "left");
    EXPECT_TRUE(rec->last.gameObject().CompareTag("MapCollider"));
    EXPECT_EQ(rec->last.otherCollider, ball->GetComponent<Collider2D>());
    // Normal from the wall to the ball; the ball's velocity relative to the wall points into it.
    float side = rec->collisions.back() == "left" ? 1.0f : -1.0f;
    EXPECT_NEAR(rec->last.normal.x, side, 1e-3f);
    EXPECT_NEAR(rec->last.relativeVelocity.x, -5.0f * side, 0.05f);
    EXPECT_NEAR(std::fabs(rb->velocity().x), 5.0f, 0.05f);
    EXPECT_LT(std::fabs(ball->transform().position().x), 1.8f);
}

TEST_F(Physics, QueriesFollowLayersAndMovedTransforms) {
    const int slot = Layers::NameToLayer("Slot");
    ASSERT_GE(slot, 0);
    SceneObject* cell = Box("cell", {0, 0}, {1, 1}, false, slot);
    SceneObject* unit = Box("unit", {0, -0.2f}, {0.8f, 1.2f}, true, 11);
    Collider2D* cellCol = cell->GetComponent<Collider2D>();
    Collider2D* unitCol = unit->GetComponent<Collider2D>();

    struct Case {
        Vec2 point;
        uint32_t mask;
        Collider2D* expected;
    };
    const Case cases[] = {
        {{0.3f, 0.3f}, Layers::Mask(slot), cellCol},   {{0.3f, 0.3f}, Layers::Mask(11), unitCol},
        {{0.3f, 0.3f}, Layers::Mask(10), nullptr},     {{0.3f, 0.45f}, Layers::Mask(11), nullptr},
        {{0.3f, 0.3f}, Physics2D::AllLayers, cellCol},  // creation order
    };
    for (const Case& c : cases) {
        RaycastHit2D hit = Physics2D::Raycast(c.point, {0, 0}, 100, c.mask);  // the touch query
        EXPECT_EQ(hit.collider, c.expected) << c.point.x << "," << c.point.y << " mask " << c.mask;
    }
    // Moving and re-layering by code shows at once, without a physics step.
    cell->transform().SetPosition({5, 0, 0});
    unit->SetLayer(10);
    EXPECT_FALSE(Physics2D::Raycast({0.3f, 0.3f}, {0, 0}, 100, Layers::Mask(slot)));
    EXPECT_EQ(Physics2D::Raycast({5.3f, 0.3f}, {0, 0}, 100, Layers::Mask(slot)).collider, cellCol);
    EXPECT_EQ(Physics2D::OverlapPoint({0.3f, 0.3f}, Layers::Mask(10)), unitCol);
    RaycastHit2D ray = Physics2D::Raycast({0, 0.3f}, {1, 0}, 100, Layers::Mask(slot));
    EXPECT_EQ(ray.collider, cellCol);
    EXPECT_NEAR(ray.distance, 4.5f, 1e-4f);
    EXPECT_EQ(Physics2D::OverlapCircleAll({2.5f, 0}, 2.2f), (std::vector<Collider2D*>{cellCol, unitCol}));
    EXPECT_EQ(Physics2D::OverlapBoxAll({2.5f, 0}, {4.2f, 0.2f}, 0, Layers::Mask(slot)),
              std::vector<Collider2D*>{cellCol});

    // A scaled, rotated parent carries its child's collider.
    SceneObject* board = SceneObject::Create("board");
    SceneObject* child = Box("child", {0, 0}, {1, 1}, false, slot, board);
    child->transform().SetLocalPosition({1, 0, 0});
    board->transform().SetPosition({10, 0, 0});
    board->transform().SetLocalScale({2, 2, 1});
    board->transform().SetRotation(90);
    Collider2D* childCol = child->GetComponent<Collider2D>();
    EXPECT_EQ(Physics2D::OverlapPoint({10.9f, 2.9f}, Layers::Mask(slot)), childCol);  // centre (10, 2), 2 x 2
    EXPECT_EQ(Physics2D::OverlapPoint({11.1f, 2}, Layers::Mask(slot)), nullptr);
    Rect b = childCol->bounds();
    EXPECT_NEAR(b.w, 2, 1e-3f);
    EXPECT_NEAR(b.Center().y, 2, 1e-3f);

    const int ground = Layers::NameToLayer("Ground");
    auto onGround = Physics2D::RaycastGround({1.5f, 2.5f, -10}, {0, 0, 1}, 100, Layers::Mask(ground));
    ASSERT_TRUE(onGround);
    EXPECT_EQ(*onGround, (Vec3{1.5f, 2.5f, 0}));
    EXPECT_FALSE(Physics2D::RaycastGround({1.5f, 2.5f, -10}, {0, 0, 1}, 100, Layers::Mask(slot)));
}

// Copies of a template carry its physics settings, join the world when they become active, and
// leave it when deactivated or destroyed.
TEST_F(Physics, InstantiatedCollidersJoinAndLeaveTheWorld) {
    auto tmpl = SceneObject::CreateDetached("bullet");
    tmpl->SetLayer(12);
    auto* box = tmpl->AddComponent<BoxCollider2D>();
    box->SetSize({0.4f, 0.2f});
    box->SetOffset({0.1f, 0});
    box->SetIsTrigger(true);
    auto* rb = tmpl->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    rb->SetVelocity({2, 0});
    EXPECT_FALSE(box->isInWorld());

    SceneObject* one = Instantiate(*tmpl, Vec3{0, 0, 0}, 0);
    SceneObject* two = Instantiate(*tmpl, Vec3{0, 3, 0}, 0);
    auto* c1 = one->GetComponent<BoxCollider2D>();
    auto* c2 = two->GetComponent<BoxCollider2D>();
    ASSERT_TRUE(c1->isInWorld() && c2->isInWorld());
    EXPECT_NE(c1->shapeId(), c2->shapeId());
    EXPECT_TRUE(c1->isTrigger());
    EXPECT_EQ(c1->size(), (Vec2{0.4f, 0.2f}));
    EXPECT_EQ(c1->attachedRigidbody(), one->GetComponent<Rigidbody2D>());
    EXPECT_EQ(one->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Kinematic);
    EXPECT_EQ(one->GetComponent<Rigidbody2D>()->velocity(), (Vec2{0, 0}));  // velocity is not a setting
    EXPECT_EQ(Physics2D::OverlapPoint({0.25f, 0}, Layers::Mask(12)), c1);   // offset applied

    one->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
    eng().RunFrames(60);
    EXPECT_NEAR(one->transform().position().x, 5.0f, 0.15f);  // the kinematic body moved it
    EXPECT_EQ(Physics2D::OverlapPoint(one->transform().position().xy() + Vec2{0.1f, 0}, Layers::Mask(12)),
              c1);

    two->SetActive(false);
    EXPECT_FALSE(c2->isInWorld());
    EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 3}), nullptr);
    two->SetActive(true);
    EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 3}), c2);
    Destroy(two);
    EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 3}), nullptr);
    eng().RunFrames(2);
    EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 3}).size(), 0u);
}

// A collider below a rigid body moves with it; when the body leaves the world the collider
// stays in place as a static collider.
TEST_F(Physics, ChildCollidersRideTheirParentBody) {
    Physics2D::SetGravity({0, -10});
    SceneObject* unit = SceneObject::Create("unit");
    auto* rb = unit->AddComponent<Rigidbody2D>();
    SceneObject* body = Box("body", {0, 0}, {1, 1}, true, 11, unit);
    body->transform().SetLocalPosition({0, 1, 0});
    auto* col = body->GetComponent<Collider2D>();
    EXPECT_EQ(col->attachedRigidbody(), rb);
    eng().RunFrames(30);  // half a second of falling
    float y = unit->transform().position().y;
    EXPECT_LT(y, -1.0f);
    EXPECT_EQ(Physics2D::OverlapPoint({0, y + 1}, Layers::Mask(11)), col);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 1}, Layers::Mask(11)), nullptr);

    rb->SetEnabled(false);
    EXPECT_EQ(col->attachedRigidbody(), nullptr);
    eng().RunFrames(10);
    EXPECT_EQ(unit->transform().position().y, y);
    EXPECT_EQ(Physics2D::OverlapPoint({0, y + 1}, Layers::Mask(11)), col);
    rb->SetEnabled(true);
    EXPECT_EQ(col->attachedRigidbody(), rb);
}

// Colliders skip their sync while nothing moved; a move anywhere above, or a new size with no
// move at all, still reaches the shape.
TEST_F(Physics, SkippedSyncsStillSeeMovesAboveAndNewSizes) {
    SceneObject* top = SceneObject::Create("top");
    SceneObject* mid = SceneObject::Create("mid", top);
    SceneObject* leaf = Box("leaf", {0, 0}, {1, 1}, false, 0, mid);
    auto* box = leaf->GetComponent<BoxCollider2D>();
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), box);
    mid->transform().SetLocalPosition({3, 0, 0});
    top->transform().SetPosition({1, 0, 0});  // a second move while the leaf is still stale
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({4, 0}), box);
    eng().RunFrames(2);
    box->SetSize({4, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({5.8f, 0}), box);
    top->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({4.8f, 0}), box);
    EXPECT_EQ(Physics2D::OverlapPoint({5.8f, 0}), nullptr);
}

// A query syncs only the colliders on its layers; the others catch up at the next step, so a shot
// moved by hand between two queries for another layer still hits the unit it now overlaps.
TEST_F(Physics, QueriesForOneLayerLeaveOthersForTheStep) {
    const int slot = Layers::NameToLayer("Slot");
    SceneObject* cell = Box("cell", {0, 0}, {1, 1}, true, slot);
    SceneObject* unit = Box("unit", {5, 0}, {0.8f, 1.2f}, false, 11);
    SceneObject* shot = Box("shot", {-5, 0}, {0.2f, 0.2f}, true, 12);
    auto* rec = unit->AddComponent<ContactRecorder>();
    eng().RunFrames(2);
    shot->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}, Layers::Mask(slot)), cell->GetComponent<Collider2D>());
    EXPECT_EQ(Physics2D::OverlapPoint({-5, 0}, Layers::Mask(slot)), nullptr);
    eng().RunFrames(2);
    EXPECT_EQ(rec->enters, std::vector<std::string>{"shot"});
    EXPECT_EQ(Physics2D::OverlapPoint({5, 0}, Layers::Mask(12)), shot->GetComponent<Collider2D>());
}

// A unit that grows (merge scale) keeps its trigger contacts; a scale tween drives it.
TEST_F(Physics, ScaleTweenReshapesWithoutNewContacts) {
    SceneObject* unit = Box("unit", {0, 0}, {1, 1}, true, 11);
    SceneObject* zone = Box("zone", {0.6f, 0}, {0.4f, 0.4f}, true, 10);
    SceneObject* far = Box("far", {1.3f, 0}, {0.2f, 0.2f}, true, 10);
    auto* rb = zone->AddComponent<Rigidbody2D>();
    rb->SetBodyType(RigidbodyType2D::Kinematic);
    auto* rec = unit->AddComponent<ContactRecorder>();
    eng().RunFrames(2);
    ASSERT_EQ(rec->enters, std::vector<std::string>{"zone"});
    Tweens::Scale(unit->transform(), 3.0f, 0.5f);
    eng().RunFrames(40);
    EXPECT_EQ(unit->transform().localScale(), (Vec3{3, 3, 3}));
    EXPECT_EQ(rec->enters, (std::vector<std::string>{"zone", "far"}));
    EXPECT_TRUE(rec->exits.empty());
    (void)far;
}

TEST_F(Physics, TransformTweensDieWithTheirObject) {
    SceneObject* a = SceneObject::Create("a");
    SceneObject* b = SceneObject::Create("b");
    SceneObject* c = SceneObject::Create("c");
    int completions = 0;
    Tweens::Move(a->transform(), {4, 0, 0}, 0.5f).OnComplete([&] { ++completions; });
    Tweens::MoveLocalY(b->transform(), 2, 0.5f).OnComplete([&] { ++completions; });
    Tweens::Move(c->transform(), {0, 9, 0}, 0.5f).OnComplete([&] { ++completions; });
    Tween paused = Tweens::Value<float>(*c, 0, 1, 10, [](float) {}).SetUpdate(true);
    eng().RunFrames(15);
    EXPECT_NEAR(a->transform().position().x, 2.0f, 0.1f);
    Destroy(a);
    EXPECT_EQ(Tweens::Kill(c->transform()), 2);
    EXPECT_FALSE(paused.IsActive());
    eng().RunFrames(30);
    EXPECT_EQ(b->transform().localPosition().y, 2.0f);
    EXPECT_NEAR(c->transform().position().y, 4.5f, 0.5f);  // stopped half way
    EXPECT_EQ(completions, 1);

    // Real time keeps a tween going on a paused game.
    Time::SetTimeScale(0);
    Tweens::MoveLocalX(b->transform(), 3, 0.25f).SetUpdate(true);
    Tweens::MoveLocalY(b->transform(), -1, 0.25f);
    eng().RunFrames(20);
    EXPECT_EQ(b->transform().localPosition(), (Vec3{3, 2, 0}));
}

// A one-axis move sets that coordinate, in the world or under the parent, and leaves the others.
TEST_F(Physics, OneAxisMovesKeepTheOtherCoordinates) {
    struct Case {
        const char* name;
        Tween (*move)(Transform&, float, float);
        bool local;
        Vec3 expected;  // in the space the move works in, starting from local (1, 2, 3) under (10, 20, 0)
    } cases[] = {
        {"MoveX", Tweens::MoveX, false, {5, 22, 3}},
        {"MoveY", Tweens::MoveY, false, {11, 5, 3}},
        {"MoveLocalX", Tweens::MoveLocalX, true, {5, 2, 3}},
        {"MoveLocalY", Tweens::MoveLocalY, true, {1, 5, 3}},
    };
    for (const Case& c : cases) {
        SceneObject* parent = SceneObject::Create("parent");
        parent->transform().SetPosition({10, 20, 0});
        SceneObject* child = SceneObject::Create("child", parent);
        child->transform().SetLocalPosition({1, 2, 3});
        c.move(child->transform(), 5, 0.2f);
        eng().RunFrames(20);
        Transform& t = child->transform();
        EXPECT_EQ(c.local ? t.localPosition() : t.position(), c.expected) << c.name;
        Destroy(parent);
    }
}

// Colliders made before the system was added take part once it is.
using LatePhysics = enginetest::EngineTest;
TEST_F(LatePhysics, PhysicsSystemAdoptsExistingColliders) {
    SceneObject* early = SceneObject::Create("early");
    auto* rb = early->AddComponent<Rigidbody2D>();
    auto* box = early->AddComponent<BoxCollider2D>();
    EXPECT_FALSE(box->isInWorld());
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    eng().AddSystem(std::make_unique<PhysicsSystem>());
    EXPECT_TRUE(box->isInWorld());
    EXPECT_EQ(box->attachedRigidbody(), rb);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), box);
}
