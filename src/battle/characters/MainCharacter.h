#pragma once
// A unit on the board: a pooled live object placed in a slot. This is the part the board needs
// (identifier, slot back-reference, side, its own copy of the definition); the battle builds the
// unit's state machine, modules and hit handling on this same class.

#include <memory>

#include "battle/characters/AnimID.h"
#include "battle/characters/CharacterData.h"
#include "board/CharacterSide.h"
#include "board/ItemID.h"
#include "core/ContentPoolable.h"
#include "platform/scene/Ref.h"

namespace game {

class Slot;

class MainCharacter : public engine::ComponentT<MainCharacter, ILiveContentPoolable> {
public:
    // The slot that holds the unit; set by the slot together with characterSide.
    engine::Ref<game::Slot> slot;  // (qualified: the pool base has a private Slot of its own)
    CharacterSide characterSide = CharacterSide::Enemy;
    ItemID id = ItemID::None;
    AnimID appearAnim = AnimID::Idle;
    // The unit's own instance of its definition, made at set-up; null without a definition.
    std::unique_ptr<CharacterData> data;

    MainCharacter() = default;
    // A copy is a unit not yet set up: same identifier, no slot, no instance.
    MainCharacter(const MainCharacter& other);

    // Called by whoever places a new unit, after its slot has taken it: stores the identifier
    // and the appearing animation and makes the unit's instance of its definition.
    virtual void Setup(ItemID unitID, AnimID animID = AnimID::Idle);

    // The first registered unit template of that identifier, or null.
    static MainCharacter* FindTemplate(ItemID unitID);

    // Each life starts outside any slot (pooled copies are reused).
    void Initialize() override;
};

}  // namespace game
