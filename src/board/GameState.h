/*
 * Defines the phases a game scene moves through and pairs each value with its text name for the
 * EnumUtil helpers, so a new phase needs an entry in the table too.
 */
#pragma once
// The phase of the game scene.

#include "core/EnumUtil.h"

namespace game {

enum class GameState { Prepare = 0, Playing = 1, Win = 2, Lose = 3, Popup = 4 };

template <>
struct EnumTraits<GameState> {
    static constexpr EnumEntry<GameState> entries[] = {{GameState::Prepare, "Prepare"},
                                                       {GameState::Playing, "Playing"},
                                                       {GameState::Win, "Win"},
                                                       {GameState::Lose, "Lose"},
                                                       {GameState::Popup, "Popup"}};
};

}  // namespace game
