#pragma once
// The layouts of a level on its fresh board (see BoardLayout and MapManager): a normal level puts
// its enemy formation on the upper rows and the player's saved formation on the lower ones; a
// bonus level places its whole authored board. The strongest unit of a boss formation stands
// enlarged; on a bonus board every unit of the strongest kind does.

#include <cstdint>
#include <optional>
#include <vector>

#include "game/BoardLayout.h"
#include "board/DoiHinh.h"
#include "board/LevelData.h"

namespace game {

class GridCreator;
class CharacterDataManager;

// The scale of the strongest enemy of a boss level and of the strongest kind on a bonus board.
inline constexpr float kStrongestScale = 1.5f;

// The identifier with the highest baseAtk among ids (the earlier one on equal values); ids
// without a definition do not count. None when no id has one.
std::optional<ItemID> FindStrongestID(const std::vector<ItemID>& ids, const CharacterDataManager& units);

class LevelPrefab : public engine::ComponentT<LevelPrefab, BoardLayout> {
public:
    // The assets read here; null means the ones of the process.
    const GridCreator* levels = nullptr;
    const CharacterDataManager* units = nullptr;

    // The enemy formation of data (as a boss level when data.level is one), then the player's.
    void SpawnEnemyData(const LevelData& data, const DoiHinh& player);
    // Places the formation with scale 1; when level is a boss level the first unit of the
    // strongest identifier gets kStrongestScale.
    void SpawnDoiHinhEnemy(const DoiHinh& doiHinh, int32_t level);
    // Places every unit with scale 1.
    void SpawnDoiHinh(const DoiHinh& doiHinh);
    // Rewrites doiHinh from the units of one side in board order; for the player's side the
    // profile is saved and OnDoiHinhChanged raised.
    void SaveDoiHinh(DoiHinh& doiHinh, CharacterSide side);
    // The layout's level and enemy side into a level record.
    void SaveData(LevelData& data);

    const GridCreator& Levels() const;
    const CharacterDataManager& Units() const;
};

class LevelBonusPrefab : public engine::ComponentT<LevelBonusPrefab, BoardLayout> {
public:
    const CharacterDataManager* units = nullptr;

    // Places the whole board; every unit of the strongest identifier gets kStrongestScale.
    void SpawnDoiHinh(const LevelBonusData& data);
    // Rewrites doiHinh from every unit of the board in board order.
    void SaveDoiHinhAllSide(LevelBonusDoiHinh& doiHinh);
    // The same for one side; for the player's side the profile is saved and
    // OnUserBonusLevelChangedDoiHinh raised.
    void SaveDoiHinhOnSide(LevelBonusDoiHinh& doiHinh, CharacterSide side);
    void SaveData(LevelBonusData& data);

    const CharacterDataManager& Units() const;
};

}  // namespace game
