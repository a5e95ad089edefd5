#pragma once
// Builds the game scene: the content registry with the slot, unit and board templates, the
// camera over the board, the game's managers and a plain battle start (Space or Return) until the
// game screen has its play button.
//
//     engine::SceneManager::Register("GameScene", game::GameSceneSetup::Build);

#include "platform/Math.h"

namespace engine {
class Scene;
}

namespace game {

struct GameSceneSetup {
    // The default camera: the board (at GameManager::kMapPosition) and its background fill a
    // 450 x 975 portrait screen.
    static constexpr float kCameraSize = 5.85f;
    static constexpr engine::Vec3 kCameraPosition{1.8f, 2.4f, -10};
    static void Build(engine::Scene& scene);
};

}  // namespace game
