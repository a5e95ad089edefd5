#pragma once
// StraightShot: a plain projectile of a ranged attack. It flies at a constant speed towards its
// target's belly and calls its hit handler once on arrival; it vanishes without a hit when the
// target is gone or has no hit points left.

#include <functional>

#include "board/ItemID.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace game {

class MainCharacter;

class StraightShot : public engine::ComponentT<StraightShot> {
public:
    float speed = 12;
    engine::Ref<MainCharacter> target;
    std::function<void(MainCharacter&)> onHit;

    // A shot at `from` towards target; the object is a root of the active scene. It shows the
    // loaded effect sprite named after bulletID ("fx/arrow" for Arrow; the arrow for others).
    static StraightShot* Fire(ItemID bulletID, engine::Vec3 from, MainCharacter& target,
                              std::function<void(MainCharacter&)> onHit);

    void Update() override;
};

}  // namespace game
