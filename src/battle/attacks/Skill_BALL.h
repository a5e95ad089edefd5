#pragma once
// Skill_BALL: the bouncing ball. Pushed from below the board towards a side wall, it enters the
// open arena; its first wall collision closes the arena behind it (the walls under the
// "MapCollider" object are switched on), so it bounces about the board striking every enemy it
// rolls through. From its second wall collision on each one halves its damage (never below 10, and
// never raising it); once it has made bounceTime - 1 wall collisions the walls go off again and it
// leaves through the open side, returning to its pool outside the arena.
//
// SkillArena is that "MapCollider" object: solid sides and top on the object itself, the closing
// bottom wall as its child (off until a ball closes it). The launcher makes it, when the scene has
// none, at the side walls it aims at.

#include <cstdint>

#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace engine {
class Rigidbody2D;
class SceneObject;
}  // namespace engine

namespace game {

class SkillArena : public engine::ComponentT<SkillArena> {
public:
    static constexpr const char* kTag = "MapCollider";
    // The inside of the walls (world units).
    engine::Rect rect;

    // An arena object (a root of the active scene) around rect with walls of the given thickness.
    static SkillArena& Create(engine::Rect inside, float thickness = 1);
    // The first scene object tagged "MapCollider" in the loaded scenes (inactive ones included).
    static engine::SceneObject* Find();
    // Switches every child of the arena object on or off.
    static void SetWalls(engine::SceneObject& arena, bool on);
};

class Skill_BALL : public engine::ComponentT<Skill_BALL, Item> {
public:
    engine::Ref<engine::Rigidbody2D> myRigidbody2D;
    int speed = 10;  // the push, an impulse: with mass 1 the ball moves `speed` units per second
    int bounceTime = 5;
    int32_t dmg = 0;
    int bounce = 0;
    engine::Ref<engine::SceneObject> mapColliderParent;
    bool isActive = false;
    float duration = 3;

    // Writes the screen's wait, resets the bounces and pushes the ball towards targetPos.
    void SetData(int32_t damage, engine::Vec3 targetPos, float& waitDuration);

    // Damage after one more wall collision (the first one keeps it).
    static int32_t NextDamage(int32_t damage, int wallCollisions);

    void Update() override;
    void OnCollisionEnter2D(engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnDespawn() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    bool Released() const { return bounce >= bounceTime - 1; }
};

}  // namespace game
