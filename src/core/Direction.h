#pragma once
// Facing of a unit on the board.

#include "core/EnumUtil.h"

namespace game {

enum class Direction { Len = 0, Xuong = 1, Left = 2, Right = 3, Both = 4 };

template <>
struct EnumTraits<Direction> {
    static constexpr EnumEntry<Direction> entries[] = {{Direction::Len, "Len"},
                                                       {Direction::Xuong, "Xuong"},
                                                       {Direction::Left, "Left"},
                                                       {Direction::Right, "Right"},
                                                       {Direction::Both, "Both"}};
};

struct DirectionUtil {
    // Left for Right, Right for every other direction (units only ever face left or right).
    static constexpr Direction Opposite(Direction d) {
        return d == Direction::Right ? Direction::Left : Direction::Right;
    }
};

}  // namespace game
