/*
 * Runs a bouncing ball and the walled arena it plays in. SetData finds the arena and pushes the
 * ball, the collision handler counts wall hits and switches the arena's child walls, the trigger
 * handler damages enemies, and Update ends the ball once it is outside. The phase lives in
 * isActive, set by the first wall hit, and in bounce, which marks the ball as released at
 * bounceTime - 1. Place the ball before calling SetData, which aims from its current position.
 */
#include "battle/attacks/Skill_BALL.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/attacks/SkillUtil.h"
#include "battle/characters/MainCharacter.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

namespace game {

// ---- arena ----

SkillArena& SkillArena::Create(engine::Rect in, float t) {
    engine::SceneObject* root = engine::SceneObject::Create("MapCollider");
    root->SetTag(kTag);
    auto* arena = root->AddComponent<SkillArena>();
    arena->rect = in;
    const engine::PhysicsMaterial2D wall{0, 1};
    auto box = [&](engine::SceneObject& o, engine::Vec2 centre, engine::Vec2 size) {
        auto* b = o.AddComponent<engine::BoxCollider2D>();
        b->SetSize(size);
        b->SetOffset(centre);
        b->SetSharedMaterial(wall);
    };
    // Walls lie outside the rectangle with their inner faces on its edges, and run one thickness
    // past each end to close the corners. For x = 0, w = 10, t = 1 the left wall covers -1 to 0,
    // the right 10 to 11 and the top -1 to 11.
    box(*root, {in.x - t / 2, in.y + in.h / 2}, {t, in.h + 2 * t});
    box(*root, {in.x + in.w + t / 2, in.y + in.h / 2}, {t, in.h + 2 * t});
    box(*root, {in.x + in.w / 2, in.y + in.h + t / 2}, {in.w + 2 * t, t});
    engine::SceneObject* bottom = engine::SceneObject::Create("Bottom", root);
    // The collision handler goes by the tag of the object hit, so the bottom needs its own for its
    // bounces to count.
    bottom->SetTag(kTag);
    box(*bottom, {in.x + in.w / 2, in.y - t / 2}, {in.w + 2 * t, t});
    bottom->SetActive(false);
    return *arena;
}

engine::SceneObject* SkillArena::Find() {
    engine::SceneObject* found = nullptr;
    for (engine::SceneObject* r : engine::SceneManager::LoadedRootObjects()) {
        r->ForEachInTree([&](engine::SceneObject& o) {
            if (o.CompareTag(kTag)) found = &o;
            return found == nullptr;
        });
        if (found) break;
    }
    return found;
}

// Only children are switched; the sides and top are colliders on the arena object itself and stay
// solid.
void SkillArena::SetWalls(engine::SceneObject& arena, bool on) {
    for (size_t i = 0; i < arena.childCount(); ++i)
        if (engine::SceneObject* c = arena.GetChild(i)) c->SetActive(on);
}

// ---- ball ----

int32_t Skill_BALL::NextDamage(int32_t damage, int wallCollisions) {
    // The count excludes the current collision. Starting at 50, successive walls leave 50, 25, 12,
    // 10; a ball starting at 7 stays at 7.
    if (wallCollisions < 1) return damage;
    // Halved with a floor of 10; a ball already weaker than that keeps what it has.
    return std::max(damage / 2, std::min<int32_t>(damage, 10));
}

void Skill_BALL::SetData(int32_t damage, engine::Vec3 targetPos, float& waitDuration) {
    waitDuration = duration;
    isActive = false;
    dmg = damage;
    bounce = 0;
    mapColliderParent = engine::Ref<engine::SceneObject>(SkillArena::Find());
    engine::Vec3 p = transform().position();
    engine::Vec2 d{targetPos.x - p.x, targetPos.y - p.y};
    float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A target at the ball's own position has no direction, and dividing by its length would fail,
    // so no push is given. Otherwise an offset of (3, 4) at speed 10 becomes an impulse of (6, 8).
    if (engine::Rigidbody2D* rb = myRigidbody2D.Get(); rb && len > 0.00001f) {
        // Leftover velocity would add to the impulse and bend the aim.
        rb->SetVelocity({0, 0});
        rb->AddForce({d.x / len * static_cast<float>(speed), d.y / len * static_cast<float>(speed)},
                     engine::ForceMode2D::Impulse);
    }
}

void Skill_BALL::Update() {
    if (!isRegistered() || !isActive || !Released()) return;
    // Out through the opened side: done.
    if (const engine::SceneObject* arena = mapColliderParent.Get()) {
        const SkillArena* a = arena->GetComponent<SkillArena>();
        engine::Vec3 p = transform().position();
        // The margin of 1 lets the ball clear the opening first: with a rectangle from 0 to 10 in
        // x it must pass -1 or 11.
        if (a && !engine::Rect{a->rect.x - 1, a->rect.y - 1, a->rect.w + 2, a->rect.h + 2}.Contains({p.x, p.y}))
            Kill();
    }
}

void Skill_BALL::OnCollisionEnter2D(engine::Collision2D& collision) {
    if (!isRegistered()) return;
    if (collision.gameObject().CompareTag(SkillArena::kTag)) {
        engine::SceneObject* arena = mapColliderParent.Get();
        if (!isActive) {
            if (arena) SkillArena::SetWalls(*arena, true);
            isActive = true;
        }
        // Takes bounce before it is raised, so the first wall passes 0 and keeps the damage.
        dmg = NextDamage(dmg, bounce);
        AudioAssistant::PlaySound("BALL");
        bounce += 1;
    }
    // Tested after the count: with bounceTime 5 the fourth wall hit makes bounce 4 and opens the
    // arena.
    if (Released())
        if (engine::SceneObject* arena = mapColliderParent.Get()) SkillArena::SetWalls(*arena, false);
}

void Skill_BALL::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!isRegistered()) return;
    MainCharacter* unit = SkillUtil::EnemyOf(other);
    if (!unit || unit->hp() <= 0) return;
    // Uses dmg as the last wall left it, so strikes late in the flight are weaker.
    unit->GetHitBySkill(dmg, AnimDirection::Len, nullptr, {});
    SkillUtil::HitFx(*unit);
}

void Skill_BALL::OnDespawn() {
    if (engine::Rigidbody2D* rb = myRigidbody2D.Get()) rb->SetVelocity({0, 0});
    mapColliderParent.Reset();
    Item::OnDespawn();
}

void Skill_BALL::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    // Only the body needs remapping; the arena is looked up again by SetData at each launch.
    remap.Remap(myRigidbody2D);
}

}  // namespace game
