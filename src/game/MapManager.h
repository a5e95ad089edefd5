#pragma once
// The run-time loaders of levels. Each builds a fresh board from the slot template Slot_0 and
// places the level on it:
//
//     LevelPrefab* map = MapManager::Spawn(user.Item(ItemID::PlayingLevel));
//     LevelBonusPrefab* bonus = MapManager::SpawnLevelBonus(level);
//
// A level without its own record plays a random authored one, which keeps its own boss status.
// The one-argument forms read the level asset, the definitions and the player's saved formation
// of the process.

#include <cstdint>

#include "board/DoiHinh.h"
#include "game/LevelPrefab.h"

namespace game {

class GridCreator;
class CharacterDataManager;

class MapManager {
public:
    static LevelPrefab* Spawn(int32_t level);
    // Null sources mean the ones of the process. With no level record at all the board holds
    // only the player's formation (an error is logged).
    static LevelPrefab* Spawn(int32_t level, const GridCreator& levels, const CharacterDataManager& units,
                              const DoiHinh& player);

    static LevelBonusPrefab* SpawnLevelBonus(int32_t level);
    static LevelBonusPrefab* SpawnLevelBonus(int32_t level, const GridCreator& levels,
                                             const CharacterDataManager& units);
};

}  // namespace game
