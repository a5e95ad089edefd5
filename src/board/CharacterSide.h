#pragma once
// The side a unit fights for: the upper half of the board is the enemy's, the lower the player's.

#include "core/EnumUtil.h"

namespace game {

enum class CharacterSide { Enemy = 0, Player = 1 };

template <>
struct EnumTraits<CharacterSide> {
    static constexpr EnumEntry<CharacterSide> entries[] = {{CharacterSide::Enemy, "Enemy"},
                                                           {CharacterSide::Player, "Player"}};
};

}  // namespace game
