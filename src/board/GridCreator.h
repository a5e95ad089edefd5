#pragma once
// The level asset ("Managers/GridCreator"). This holds its merge chains and their gold values;
// the board, formation and boss data of the asset join it with the level code.

#include <cstdint>
#include <vector>

#include "board/ItemID.h"
#include "board/ItemValue.h"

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

    // Melee chain: element 0 is bought, each next one is what two of the previous become.
    std::vector<ItemID> meelesMergeOrder;
    // Ranged chain, the same way.
    std::vector<ItemID> rangesMergeOrder;
    // Gold worth of every member of both chains.
    std::vector<ItemValue> goldMerge;

    // The asset in use for the life of the process; empty until the asset loader fills it.
    static GridCreator& Instance();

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
