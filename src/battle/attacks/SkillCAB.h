#pragma once
// SkillCAB: the battle vehicle. Placed left of the board on an enemy row, it rolls in to stopX,
// beeps, waits a second and then races off to exitX; every enemy unit its trigger box passes through takes
// the skill's damage once per pass. It returns to its pool at the end of the run.

#include <cstdint>

#include "board/ContentPoolable.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"

namespace engine {
class SkeletonAnimation;
}

namespace game {

class SkillCAB : public engine::ComponentT<SkillCAB, Item> {
public:
    engine::Ref<engine::SkeletonAnimation> anim;
    float animDuration = 1;
    int32_t dmg = 0;
    float stopX = -1.2f, exitX = 15;  // the launcher sets them for the board's scale

    // Stores the damage, writes how long the screen waits for the skill and starts the run.
    void SetData(int32_t damage, float& duration);

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnDespawn() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Run();
};

}  // namespace game
