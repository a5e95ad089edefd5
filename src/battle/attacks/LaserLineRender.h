#pragma once
// LaserLineRender: the sweeping laser beam. Fired from the shooter's hand along a direction, it
// lives for `duration` seconds: each frame it casts a 100-unit ray against the opposing side's
// unit layer and draws its line; while the ray meets nobody it turns towards the nearest living
// opponent by at most turnSpeed degrees per second; when the ray meets a unit and the tick timer
// has run out, the nearest unit hit takes dmg. A tick that kills pauses 0.15 s and the next tick
// follows at once; otherwise ticks come every hitCoolDown (a third of the lifetime).
//
// LaserBullet is a laser projectile record that exists as content; no attack fires it.

#include <cstdint>
#include <string>

#include "board/CharacterSide.h"
#include "board/ItemID.h"
#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"

namespace engine {
class LineRenderer;
}

namespace game {

class MainCharacter;

class LaserLineRender : public engine::ComponentT<LaserLineRender, Item> {
public:
    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<MainCharacter> root;
    engine::Vec3 dir;
    int32_t dmg = 0;
    float duration = 0;
    float hitCoolDown = 0;
    std::string boneTay;
    float turnSpeed = 10;

    void Fire(MainCharacter& shooter, std::string hand, engine::Vec3 direction, int32_t damage, float lifetime);
    // The beam's direction in the world now: dir turned by the beam's rotation.
    engine::Vec3 WorldDirection() const;

    void OnDespawn() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Beam();
    void End();

    engine::Ref<Item> charge_;
    CharacterSide shooterSide_ = CharacterSide::Player;
    ItemID shooterImpact_ = ItemID::None;
    engine::RoutineHandle beam_;
};

class LaserBullet : public engine::ComponentT<LaserBullet, Item> {
public:
    float distance = 20;
    float hitCoolDown = 0.2f;
    int32_t dmg = 0;
    float duration = 1;
    engine::Vec3 direction;
    engine::Ref<MainCharacter> root;
    void RemapRefs(const engine::RefRemap& remap) override {
        Item::RemapRefs(remap);
        root.Reset();
    }
};

}  // namespace game
