/*
 * Picks a level record, builds an empty board and lets the layout fill itself from that record.
 * The short overloads supply the process-wide sources; the long ones do the work with whatever
 * sources they are given. Both kinds of level return a board even when no record is found.
 */
#include "game/MapManager.h"

#include "battle/characters/CharacterDataManager.h"
#include "board/GridCreator.h"
#include "platform/Log.h"
#include "profile/User.h"

namespace game {

LevelPrefab* MapManager::Spawn(int32_t level) {
    return Spawn(level, GridCreator::Instance(), CharacterDataManager::Instance(),
                 User::Instance().doiHinh());
}

LevelPrefab* MapManager::Spawn(int32_t level, const GridCreator& levels, const CharacterDataManager& units,
                               const DoiHinh& player) {
    const LevelData* data = levels.GetLevelData(level);
    if (!data) data = levels.GetRandomLevelData();
    LevelPrefab* map = BoardLayout::Build<LevelPrefab>("Map Prefab", ItemID::Slot_0);
    // Set before spawning, because the boss test and the strongest-unit search read them. The
    // layout keeps plain pointers, so both sources must outlive it.
    map->levels = &levels;
    map->units = &units;
    if (!data) {
        engine::Log::Error("The level asset has no levels; level ", level, " has no enemies");
        map->level = level;
        map->SpawnDoiHinh(player);
        return map;
    }
    // Takes the record's level, not the requested one: if 120 has no record and the random pick is
    // 7, the layout says 7.
    map->level = data->level;
    map->SpawnEnemyData(*data, player);
    return map;
}

LevelBonusPrefab* MapManager::SpawnLevelBonus(int32_t level) {
    return SpawnLevelBonus(level, GridCreator::Instance(), CharacterDataManager::Instance());
}

LevelBonusPrefab* MapManager::SpawnLevelBonus(int32_t level, const GridCreator& levels,
                                              const CharacterDataManager& units) {
    const LevelBonusData* data = levels.GetLevelBonusData(level);
    if (!data) data = levels.GetRandomLevelBonusData();
    LevelBonusPrefab* bonus = BoardLayout::Build<LevelBonusPrefab>("Level Bonus Prefab", ItemID::Slot_0);
    bonus->units = &units;
    if (!data) {
        engine::Log::Error("The level asset has no bonus levels; bonus level ", level, " is empty");
        // With no record to copy from, the layout keeps the requested level and no units are
        // placed.
        bonus->level = level;
        return bonus;
    }
    bonus->level = data->level;
    bonus->SpawnDoiHinh(*data);
    return bonus;
}

}  // namespace game
