#pragma once
// Turns the raw touch into bus events while the player arranges units: OnMouseDown and OnMouseUp
// when the touch goes down and up, OnMouseMove with the point where the touch meets the ground
// (only when that point moved). Enabled exactly while the game state is Prepare.

#include <cstdint>

#include "board/GameState.h"
#include "core/Singleton.h"
#include "platform/Math.h"

namespace game {

class InputManager : public engine::ComponentT<InputManager, Singleton<InputManager>> {
public:
    static constexpr float kRayLength = 100;

    bool enable = false;
    uint32_t LayerGround = 0;
    engine::Vec3 lastPos{0, 0, 0};

    // Finds the ground layer and follows the game state.
    void Init();
    void OnGameStateChanged(GameState state);

    void Update() override;
    void OnDestroy() override;
};

}  // namespace game
