#pragma once
// A formation: parallel lists of unit identifiers and the board cells they stand on. It is also
// the player's saved formation in the profile file, so these two fields are all it stores.

#include <cstdint>
#include <vector>

#include "board/ItemID.h"
#include "board/int2.h"

namespace game {

struct DoiHinh {
    std::vector<ItemID> quanIDs;
    std::vector<int2> quanSlots;  // quanSlots[i] is the cell of quanIDs[i]

    bool operator==(const DoiHinh&) const = default;
};

// A bonus level's whole board: the same two lists, player rows 0-2 and enemy rows 3-5.
struct LevelBonusDoiHinh {
    std::vector<ItemID> quanIDs;
    std::vector<int2> quanSlots;

    bool operator==(const LevelBonusDoiHinh&) const = default;
};

}  // namespace game
