#pragma once
// The scenes of the game by name. The engine loads a scene by this name as text ("GameScene").
// Only the splash and the game scene exist; the menu and mini-game are names nobody loads.

#include <cstdint>

#include "core/EnumUtil.h"

namespace game {

enum class SceneName : int32_t { SplashScene = 0, MenuScene = 1, GameScene = 2, VelvetjayMiniGame = 3 };

template <>
struct EnumTraits<SceneName> {
    static constexpr EnumEntry<SceneName> entries[] = {{SceneName::SplashScene, "SplashScene"},
                                                       {SceneName::MenuScene, "MenuScene"},
                                                       {SceneName::GameScene, "GameScene"},
                                                       {SceneName::VelvetjayMiniGame, "VelvetjayMiniGame"}};
};

}  // namespace game
