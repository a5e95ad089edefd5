#pragma once
// I_Bullet: the homing missile. It flies from its start to the target's belly in 1 / speed
// seconds, straying sideways along noiseCurve by a random offset drawn between MinNoise and
// MaxNoise, and follows the target as it moves. The first opponent it touches is handled and the
// missile bursts; when its target dies in flight it bursts where it is and deals no damage.

#include <functional>

#include "board/CharacterSide.h"
#include "board/ItemID.h"
#include "battle/attacks/FloatCurve.h"
#include "board/ContentPoolable.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"

namespace game {

class MainCharacter;

class I_Bullet : public engine::ComponentT<I_Bullet, Item> {
public:
    using HitHandler = std::function<void(MainCharacter&)>;

    FloatCurve noiseCurve{{{0, 0}, {0.5f, 1}, {1, 0}}};
    // Flights per second: one flight takes 1 / speed seconds.
    float speed = 1;
    engine::Vec2 MinNoise{-3.5f, -0.25f};
    engine::Vec2 MaxNoise{3, 1};
    HitHandler OnHit;
    engine::Ref<MainCharacter> root;
    engine::Ref<MainCharacter> target;
    bool isHit = false;

    void Fire(MainCharacter& shooter, MainCharacter& aimedAt, HitHandler onHit);

    void Initialize() override;
    void OnDespawn() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Flight();
    void Burst();

    CharacterSide shooterSide_ = CharacterSide::Player;
    ItemID shooterImpact_ = ItemID::None;
    engine::RoutineHandle flight_;
};

}  // namespace game
