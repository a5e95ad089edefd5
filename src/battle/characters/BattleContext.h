#pragma once
// What the unit tasks read from the game flow: the game state, the area units may move in and the
// start wait while the player's battle skills play. The game flow writes it; tests and the
// headless battle set it directly.

#include "board/GameState.h"

namespace game {

struct BattleContext {
    static inline GameState state = GameState::Prepare;
    // The battlefield: units never stand outside it.
    static inline float minX = -0.6f, maxX = 7.0f, minY = 0.0f, maxY = 9.0f;
    // Whether a battle skill is chosen and skills are switched on (else the start wait is skipped).
    static inline bool skillsShown = false;
    // The game screen's wait before units act, and whether a skill other than ICE is unlocked.
    static inline float waitDuration = 0;
    static inline bool hasNonIceSkill = false;

    static bool BattleOver() { return state == GameState::Win || state == GameState::Lose; }
};

}  // namespace game
