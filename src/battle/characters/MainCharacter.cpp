#include "battle/characters/MainCharacter.h"

#include "battle/characters/CharacterDataManager.h"
#include "core/Content.h"
#include "platform/Log.h"

namespace game {

MainCharacter::MainCharacter(const MainCharacter& other)
    : engine::ComponentT<MainCharacter, ILiveContentPoolable>(other),
      characterSide(other.characterSide),
      id(other.id),
      appearAnim(other.appearAnim) {}

void MainCharacter::Setup(ItemID unitID, AnimID animID) {
    id = unitID;
    appearAnim = animID;
    data.reset();
    if (const CharacterData* definition = CharacterDataManager::Instance().Find(unitID))
        data = definition->CreateInstance(characterSide, definition->star);
    else
        engine::Log::Error("No definition for the unit ", EnumUtil::ToString(unitID));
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
