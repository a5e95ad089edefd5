#pragma once
// The level records of the level asset: a normal level's enemy formation and a bonus level's
// whole board.

#include <cstdint>

#include "board/DoiHinh.h"

namespace game {

struct LevelData {
    int32_t level = 0;  // 0-based, compared with PlayingLevel
    DoiHinh doiHinh;    // enemy formation, rows 3-5

    bool operator==(const LevelData&) const = default;
};

struct LevelBonusData {
    int32_t level = 0;
    bool isLevelBoss = false;  // carried, not read by the game
    LevelBonusDoiHinh levelBonusDoiHinh;

    bool operator==(const LevelBonusData&) const = default;
};

}  // namespace game
