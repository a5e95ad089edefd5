#include "battle/characters/MainCharacter.h"

#include "core/Content.h"

namespace game {

void MainCharacter::Setup(ItemID unitID) {
    id = unitID;
}

MainCharacter* MainCharacter::FindTemplate(ItemID unitID) {
    return Content::GetPrefab<MainCharacter>([unitID](MainCharacter& m) { return m.id == unitID; });
}

void MainCharacter::Initialize() {
    slot.Reset();
    characterSide = CharacterSide::Enemy;
    ILiveContentPoolable::Initialize();
}

}  // namespace game
