#pragma once
// A unit on the board: a pooled live object placed in a slot. This is the part the board needs
// (identifier, slot back-reference, side); the battle builds the unit's state machine, modules
// and hit handling on this same class.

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

    // Called by whoever places a new unit, after its slot has taken it.
    virtual void Setup(ItemID unitID);

    // The first registered unit template of that identifier, or null.
    static MainCharacter* FindTemplate(ItemID unitID);

    // Each life starts outside any slot (pooled copies are reused).
    void Initialize() override;
};

}  // namespace game
