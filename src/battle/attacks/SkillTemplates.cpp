/*
 * Builds one detached scene object per battle skill, with its item component, art and colliders,
 * and registers the set as templates. MakeAll assembles the objects through the small helpers
 * above it, and RegisterAll passes each one to the registry by reference. Ownership stays in the
 * returned vector, so the registered objects live only as long as the caller keeps it.
 */
#include "battle/attacks/SkillTemplates.h"

#include "battle/attacks/SkillCAB.h"
#include "battle/attacks/SkillGUN.h"
#include "battle/attacks/SkillICE.h"
#include "battle/attacks/Skill_BALL.h"
#include "core/Content.h"
#include "core/EnumUtil.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace game {

namespace {

// T is deduced from the pointer passed in, so a SkillCAB* yields a SkillCAB component. That
// pointer stays usable after the root is moved into the list, because moving a unique_ptr does not
// move the object it owns.
template <class T>
std::unique_ptr<engine::SceneObject> Root(ItemID id, T*& out) {
    auto root = engine::SceneObject::CreateDetached(EnumUtil::ToString(id));
    out = root->AddComponent<T>();
    // SkillUtil::Emit finds templates by comparing this id; without it the template could not be
    // found under its identifier.
    out->id = id;
    return root;
}

engine::SkeletonAnimation* Skeleton(engine::SceneObject& root, const char* name) {
    auto* s = root.AddComponent<engine::SkeletonAnimation>();
    s->skeletonName = name;
    s->sortingLayerName = "Character";
    return s;
}

void Sprite(engine::SceneObject& root, const char* name, int order) {
    auto* r = root.AddComponent<engine::SpriteRenderer>();
    r->sprite = engine::Sprites::TryFind(name);
    r->sortingLayerName = "Character";
    r->sortingOrder = order;
}

// Returns the collider so that a caller can go on configuring it, as the ball does with its
// material.
engine::CircleCollider2D& Circle(engine::SceneObject& root, float radius, bool trigger) {
    auto* c = root.AddComponent<engine::CircleCollider2D>();
    c->SetRadius(radius);
    c->SetIsTrigger(trigger);
    return *c;
}

// Shots fly over every unit.
constexpr int kShotOrder = 1200;

}  // namespace

std::vector<std::unique_ptr<engine::SceneObject>> SkillTemplates::MakeAll() {
    std::vector<std::unique_ptr<engine::SceneObject>> out;

    SkillCAB* cab = nullptr;
    auto cabRoot = Root(ItemID::CAB, cab);
    cab->anim = engine::Ref<engine::SkeletonAnimation>(Skeleton(*cabRoot, "Skill_CAB"));
    auto* cabBox = cabRoot->AddComponent<engine::BoxCollider2D>();
    cabBox->SetIsTrigger(true);
    cabBox->SetSize({1.2f, 0.9f});
    // The offset is half the height, so the box spans 0 to 0.9 above the object's origin instead
    // of being centred on it. A change of height needs a matching offset.
    cabBox->SetOffset({0, 0.45f});
    out.push_back(std::move(cabRoot));

    SkillGUN* gun = nullptr;
    auto gunRoot = Root(ItemID::GUN, gun);
    gun->anim = engine::Ref<engine::SkeletonAnimation>(Skeleton(*gunRoot, "Skill_GUN"));
    out.push_back(std::move(gunRoot));

    GUN_Bullet* shell = nullptr;
    auto shellRoot = Root(ItemID::GUN_Bullet, shell);
    Sprite(*shellRoot, "skills/GUN_Bullet", kShotOrder);
    Circle(*shellRoot, 0.25f, true);
    out.push_back(std::move(shellRoot));

    GUN_Spread_Bullet* spread = nullptr;
    auto spreadRoot = Root(ItemID::GUN_Spread_Bullet, spread);
    spread->autoKill = true;
    spread->liveTime = 2;
    Sprite(*spreadRoot, "skills/GUN_Spread_Bullet", kShotOrder);
    Circle(*spreadRoot, 0.15f, true);
    out.push_back(std::move(spreadRoot));

    Skill_BALL* ball = nullptr;
    auto ballRoot = Root(ItemID::BALL, ball);
    // A ball that never meets a wall (no arena in the scene) still goes back in the end.
    ball->autoKill = true;
    ball->liveTime = 15;
    Sprite(*ballRoot, "skills/BALL", kShotOrder);
    auto* body = ballRoot->AddComponent<engine::Rigidbody2D>();
    body->SetGravityScale(0);
    body->SetFreezeRotation(true);
    // Continuous detection keeps a fast ball from stepping through a wall between two physics
    // steps.
    body->SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    // The same material values as the walls in SkillArena::Create, so both sides of a bounce
    // agree.
    body->SetSharedMaterial(engine::PhysicsMaterial2D{0, 1});
    // Solid, unlike the other circles: a trigger would pass through the arena walls, and
    // Skill_BALL counts its bounces in OnCollisionEnter2D.
    Circle(*ballRoot, 0.4f, false).SetSharedMaterial(engine::PhysicsMaterial2D{0, 1});
    ball->myRigidbody2D = engine::Ref<engine::Rigidbody2D>(body);
    out.push_back(std::move(ballRoot));

    SKill_Ice_Hit* blast = nullptr;
    auto blastRoot = Root(ItemID::Skill_ICE_Hit, blast);
    blast->anim = engine::Ref<engine::SkeletonAnimation>(Skeleton(*blastRoot, "Skill_ICE_Hit"));
    blast->anim->sortingOrder = kShotOrder;
    out.push_back(std::move(blastRoot));

    Skill_ICE* ice = nullptr;
    auto iceRoot = Root(ItemID::ICE, ice);
    ice->anim = engine::Ref<engine::SkeletonAnimation>(Skeleton(*iceRoot, "Skill_ICE"));
    out.push_back(std::move(iceRoot));

    return out;
}

// Each call builds a new set, so a second call on the same registry would register every
// identifier twice.
std::vector<std::unique_ptr<engine::SceneObject>> SkillTemplates::RegisterAll(Content& registry) {
    auto out = MakeAll();
    for (auto& t : out) registry.Register(*t);
    return out;
}

}  // namespace game
