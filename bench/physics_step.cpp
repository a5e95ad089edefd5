// One fixed physics step of a busy battle: 40 bodies (30 static unit/slot boxes, walls, a few
// dynamic balls) and 60 moving trigger projectiles placed by hand each step. Goal: <= 0.2 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// Holds the physics world without scene objects. The constructor places units, walls, balls and
// projectiles; Step then moves the projectiles by hand and advances the world, which moves the
// balls. Gravity is zero, so the balls are not pulled to one side.
struct Battle {
    PhysicsWorld world{{0, 0}};
    std::vector<BodyId> bullets;
    std::vector<Vec2> velocity;
    float t = 0;

    Battle() {
        // 30 unit boxes on a 5 x 6 board, 10 and 11 as in the game.
        for (int c = 0; c < 5; ++c) {
            for (int r = 0; r < 6; ++r) {
                BodyDef d;
                d.position = {1.5f * c, 1.5f * r};
                BoxDef box;
                box.size = {0.8f, 1.2f};
                box.isTrigger = true;
                // Rows 0 to 2 get layer 11 and rows 3 to 5 layer 10, 15 boxes each. BM_SlotQuery
                // relies on this split for its mask.
                box.layer = r < 3 ? 11 : 10;
                world.CreateBox(world.CreateBody(d), box);
            }
        }
        // 4 arena walls.
        const Vec2 wallPos[4] = {{-2, 4}, {8, 4}, {3, -2}, {3, 10}};
        const Vec2 wallSize[4] = {{0.5f, 14}, {0.5f, 14}, {10, 0.5f}, {10, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            BodyDef d;
            d.position = wallPos[i];
            BoxDef box;
            box.size = wallSize[i];
            world.CreateBox(world.CreateBody(d), box);
        }
        // 6 bouncing balls.
        for (int i = 0; i < 6; ++i) {
            BodyDef d;
            d.type = BodyType::Dynamic;
            d.position = {0.5f + i, 4.2f};
            // Each ball has speed 6, with its index used as an angle in radians, so the six leave
            // in different directions.
            d.velocity = {std::cos(float(i)) * 6, std::sin(float(i)) * 6};
            d.bullet = true;
            CircleDef circle;
            circle.radius = 0.3f;
            // A restitution of 1 asks for bounces without loss, so that contacts go on over many
            // iterations.
            circle.restitution = 1;
            world.CreateCircle(world.CreateBody(d), circle);
        }
        // 60 projectiles: kinematic triggers moved through the board.
        for (int i = 0; i < 60; ++i) {
            BodyDef d;
            d.type = BodyType::Kinematic;
            // 7 and 9 share no factor, so the 60 starting points all differ; projectile 10 starts
            // at (3, 1). All lie inside the limits that Step checks.
            d.position = {float(i % 7), float(i % 9)};
            BoxDef box;
            box.size = {0.3f, 0.15f};
            box.isTrigger = true;
            box.layer = 12;
            bullets.push_back(world.CreateBody(d));
            world.CreateBox(bullets.back(), box);
            // Speed 8 at an angle of 0.7 * i radians. Pushed together with the body, because Step
            // pairs bullets and velocity by index.
            velocity.push_back({std::cos(i * 0.7f) * 8, std::sin(i * 0.7f) * 8});
        }
    }

    void Step(float dt) {
        t += dt;
        for (size_t i = 0; i < bullets.size(); ++i) {
            Vec2 p = world.Position(bullets[i]) + velocity[i] * dt;
            // The limits lie one unit inside the wall centres. A projectile that crosses one is
            // still placed there for this step and turns back on the next: at speed 8 and dt 0.02,
            // x goes from 6.90 to 7.06 and then back to 6.90.
            if (p.x < -1 || p.x > 7 || p.y < -1 || p.y > 9) velocity[i] = -velocity[i];
            world.SetTransform(bullets[i], p, 0);
        }
        // Runs after the projectiles are placed, so their new overlaps count in this step.
        world.Step(dt);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    // Built once, outside the timed loop, so the iterations are successive steps of one battle.
    Battle battle;
    size_t events = 0;
    for (auto _ : state) {
        battle.Step(0.02f);
        // Reading the event lists is part of the timing. Only beginnings are counted, not ends.
        events += battle.world.TriggerEnters().size() + battle.world.ContactBegins().size();
    }
    benchmark::DoNotOptimize(events);
    state.counters["events/step"] = benchmark::Counter(double(events) / double(state.iterations()));
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_SlotQuery(benchmark::State& state) {
    Battle battle;
    float x = 0;
    for (auto _ : state) {
        // Moves the query point along the board so that successive queries differ: x runs 0.37,
        // 0.74 and so on to 6.66, then wraps to about 0.03.
        x = std::fmod(x + 0.37f, 7.0f);
        // The direction is zero, so the distance of 100 adds no reach and the query stays at (x,
        // 2). The mask has only bit 11 set, the layer of rows 0 to 2. The world is never stepped
        // here, so everything stays where the constructor put it.
        benchmark::DoNotOptimize(battle.world.Raycast({x, 2.0f}, {0, 0}, 100, 1u << 11));
    }
}
BENCHMARK(BM_SlotQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

// The same battle through the engine components: 40 collider objects (30 unit triggers, 4 walls,
// 6 balls with rigid bodies) and 60 projectile objects with kinematic rigid bodies whose
// transforms are moved by code; one fixed step = sync + step + write-back + delivery.
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneObject.h"

namespace {

// Sits on units and projectiles, so that trigger events have an override to call and their
// delivery is part of the measured cost.
struct Hits : ComponentT<Hits> {
    int count = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++count; }
};

// Rebuilds the layout of Battle from scene objects. Positions, sizes, layers and speeds repeat
// those above, so change both together if the two figures are to stay comparable.
void BM_PhysicsSystemStep(benchmark::State& state) {
    Log::SetStderr(false);
    {
        Engine eng;
        auto& physics = eng.AddSystem(std::make_unique<PhysicsSystem>());
        Physics2D::SetGravity({0, 0});
        for (int c = 0; c < 5; ++c) {
            for (int r = 0; r < 6; ++r) {
                SceneObject* unit = SceneObject::Create("unit");
                unit->SetLayer(r < 3 ? 11 : 10);
                unit->transform().SetPosition({1.5f * c, 1.5f * r, 0});
                auto* box = unit->AddComponent<BoxCollider2D>();
                box->SetSize({0.8f, 1.2f});
                box->SetIsTrigger(true);
                unit->AddComponent<Hits>();
            }
        }
        const Vec2 wallPos[4] = {{-2, 4}, {8, 4}, {3, -2}, {3, 10}};
        const Vec2 wallSize[4] = {{0.5f, 14}, {0.5f, 14}, {10, 0.5f}, {10, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject* wall = SceneObject::Create("wall");
            wall->transform().SetPosition(Vec3(wallPos[i], 0));
            wall->AddComponent<BoxCollider2D>()->SetSize(wallSize[i]);
        }
        for (int i = 0; i < 6; ++i) {
            SceneObject* ball = SceneObject::Create("ball");
            ball->transform().SetPosition({0.5f + i, 4.2f, 0});
            auto* rb = ball->AddComponent<Rigidbody2D>();
            rb->SetSharedMaterial(PhysicsMaterial2D{0, 1});
            rb->SetVelocity({std::cos(float(i)) * 6, std::sin(float(i)) * 6});
            ball->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
        }
        std::vector<Transform*> bullets;
        std::vector<Vec2> velocity;
        for (int i = 0; i < 60; ++i) {
            SceneObject* b = SceneObject::Create("bullet");
            b->SetLayer(12);
            b->transform().SetPosition({float(i % 7), float(i % 9), 0});
            b->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
            auto* box = b->AddComponent<BoxCollider2D>();
            box->SetSize({0.3f, 0.15f});
            box->SetIsTrigger(true);
            b->AddComponent<Hits>();
            // Keeps the transform and not the body: the loop moves the scene object, and the
            // physics system has to pick the change up itself.
            bullets.push_back(&b->transform());
            velocity.push_back({std::cos(i * 0.7f) * 8, std::sin(i * 0.7f) * 8});
        }
        for (auto _ : state) {
            for (size_t i = 0; i < bullets.size(); ++i) {
                // The 0.02 must match the step passed to FixedStep below, or the projectiles would
                // move at a speed other than 8.
                Vec3 p = bullets[i]->position() + Vec3(velocity[i] * 0.02f, 0);
                if (p.x < -1 || p.x > 7 || p.y < -1 || p.y > 9) velocity[i] = -velocity[i];
                bullets[i]->SetPosition(p);
            }
            // Called directly and not through the engine's frame loop, so the figure covers the
            // physics system and the projectile moves above, without the rest of a frame.
            physics.FixedStep(0.02f);
        }
    }
    // Comes after the inner scope, so the engine is already destroyed and its shutdown stays quiet
    // too.
    Log::SetStderr(true);
}
BENCHMARK(BM_PhysicsSystemStep)->Unit(benchmark::kMicrosecond);

}  // namespace
