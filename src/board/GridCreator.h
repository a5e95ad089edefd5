#pragma once
// The level asset ("Managers/GridCreator", content/managers/GridCreator.json with the level files
// under content/levels/): the merge chains and their gold values, the normal levels with the boss
// list, and the bonus levels with the player units of each. Loaded once per process on first use
// of Instance(); read-only at run time, the stored lists are used as stored. Validate() is the
// authoring step that derives the chains, the gold values, the boss list and the bonus player
// lists, and checks the formations.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/DoiHinh.h"
#include "board/ItemID.h"
#include "board/ItemValue.h"
#include "board/LevelData.h"

namespace game {

// One unit of a chain as its definition gives it: the identifier and its 0-based place.
struct MergeOrderEntry {
    ItemID id = ItemID::None;
    int32_t mergeOrder = 0;
};

class GridCreator {
public:
    // Price of the first bought unit and its rise per purchase; the gold of a chain member is the
    // sum of the prices of the bought units it is made of.
    static constexpr int32_t BaseGold = 288;
    static constexpr int32_t GoldInc = 128;

    // The board: 5 columns by 6 rows; rows below Area_Y belong to the player.
    static constexpr int32_t Width = 5;
    static constexpr int32_t Height = 6;
    static constexpr int32_t Area_Y = 3;

    // The player units of one bonus level.
    struct PlayerQuanID {
        int32_t level = 0;
        std::vector<ItemID> quanIDs;
        bool operator==(const PlayerQuanID&) const = default;
    };

    // Melee chain: element 0 is bought, each next one is what two of the previous become.
    std::vector<ItemID> meelesMergeOrder;
    // Ranged chain, the same way.
    std::vector<ItemID> rangesMergeOrder;
    // Authoring palettes and view (the game does not read them).
    std::vector<ItemID> allSlots;
    std::vector<ItemID> allMeeles;
    std::vector<ItemID> allRanges;
    ItemID slotPrefab = ItemID::Slot_0;
    std::string unitPrefabSprite;
    std::string unitPrefab;
    bool unitEditModeOn = false;
    std::string dataPath = "content/managers/";
    int32_t level = 0;  // authoring cursor
    // Normal levels in list order, and the boss levels among them.
    std::vector<LevelData> levelDatas;
    std::vector<LevelData> newListLevelBoss;
    // Gold worth of every member of both chains.
    std::vector<ItemValue> goldMerge;
    // Per bonus level, in bonus-list order: the player units of its board.
    std::vector<PlayerQuanID> listPlayerQuanID;
    int32_t bonusLevel = 0;  // authoring cursor
    std::vector<LevelBonusData> levelBonusDatas;

    // The asset of the process, loaded from the content folder on first use. A load failure is
    // logged (file, field, reason) and leaves the asset empty.
    static GridCreator& Instance();
    // The load error of Instance(), empty when it loaded.
    static const std::string& InstanceError();

    // ---- levels ----
    // The first record of that level, or null.
    const LevelData* GetLevelData(int32_t lvl) const;
    // A uniformly random record, or null when there is none.
    const LevelData* GetRandomLevelData() const;
    const LevelBonusData* GetLevelBonusData(int32_t lvl) const;
    const LevelBonusData* GetRandomLevelBonusData() const;
    // Whether lvl is the level of a record of newListLevelBoss.
    bool IsLevelBoss(int32_t lvl) const;
    // Boss levels are those whose number L has (L + 1) mod 5 = 0.
    static bool IsBossLevelNumber(int32_t lvl) { return (lvl + 1) % 5 == 0; }

    // The stored flag "BossLevel<level>": the bonus level of that level has been offered.
    static std::string BossLevelKey(int32_t lvl);
    static bool GetLevelBossComplete(int32_t lvl);
    static void SetLevelBossComplete(int32_t lvl);

    // The identifiers, in formation order, of the units on player rows (y < Area_Y).
    static std::vector<ItemID> FindPlayerQuanID(const LevelBonusDoiHinh& doiHinh);
    // The player units listed for a bonus level, or null.
    const PlayerQuanID* FindPlayerQuanIDEntry(int32_t lvl) const;

    // ---- validation ----
    // Identifiers a formation may hold besides the chain members (the enemy and boss definitions).
    using IsPlaceable = std::function<bool(ItemID)>;
    // The level part of the validation: rebuilds newListLevelBoss, checks every bonus record and
    // then every level record (lists of equal length; identifiers of a chain or placeable),
    // logging one error per problem with the exact texts "Sai bonus level <n>", "Sai quan ID bonus
    // level <n>", "Sai level <n>", "Sai quan ID level <n>", and rebuilds listPlayerQuanID.
    // Returns the problems (the content check prints them itself and passes log = false).
    std::vector<std::string> ValidateLevels(const IsPlaceable& placeable = nullptr, bool log = true);
    // The whole validation: the chains and gold (DeriveMergeChains), then ValidateLevels.
    std::vector<std::string> Validate(const std::vector<MergeOrderEntry>& meeles,
                                      const std::vector<MergeOrderEntry>& ranges,
                                      const IsPlaceable& placeable = nullptr, bool log = true);

    // Rebuilds both chains from the definitions (stable sort by mergeOrder) and appends a gold entry
    // for every member that has none, keeping existing entries. Run when the asset is validated.
    // Throws std::invalid_argument for a negative mergeOrder or one whose gold does not fit in int32.
    void DeriveMergeChains(const std::vector<MergeOrderEntry>& meeles,
                           const std::vector<MergeOrderEntry>& ranges);

    // 288 n + 64 n (n - 1) with n = 2^mergeOrder; throws as DeriveMergeChains does.
    static int32_t MergeGold(int32_t mergeOrder);

    // The gold entry of id, or null.
    const ItemValue* FindGoldMerge(ItemID id) const;
};

}  // namespace game
