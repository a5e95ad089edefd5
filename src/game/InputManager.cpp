/*
 * Polls the touch once per Update and publishes it through GameEvent, so listeners need no input
 * code. Init must run first: it subscribes to the state changes that switch polling on, and enable
 * starts false.
 */
#include "game/InputManager.h"

#include "board/GameEvent.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/Layers.h"

namespace game {

void InputManager::Init() {
    LayerGround = engine::Layers::GetMask({"Ground"});
    // Removing before adding leaves a single subscription when Init runs again.
    GameEvent::OnGameStateChanged.RemoveListener(this, &InputManager::OnGameStateChanged);
    GameEvent::OnGameStateChanged.AddListener(this, &InputManager::OnGameStateChanged);
}

void InputManager::OnGameStateChanged(GameState state) {
    enable = state == GameState::Prepare;
}

void InputManager::Update() {
    if (!enable) return;
    if (engine::Input::TouchDown()) GameEvent::OnMouseDown.Invoke();
    if (engine::Input::TouchUp()) GameEvent::OnMouseUp.Invoke();
    if (!engine::Input::TouchHeld()) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::Vec2 touch = engine::Input::touchPosition();
    engine::Vec3 origin = cam->ScreenToWorldPoint({touch.x, touch.y, 0});
    // The ray starts at the camera's depth and runs along +z, so ground more than kRayLength
    // beyond the camera is not hit.
    origin.z = cam->transform().position().z;
    std::optional<engine::Vec3> hit = engine::Physics2D::RaycastGround(origin, {0, 0, 1}, kRayLength, LayerGround);
    if (!hit) return;
    engine::Vec3 d = *hit - lastPos;
    // The squared distance is compared, so moves under about 0.00001 units are dropped.
    if (d.x * d.x + d.y * d.y + d.z * d.z < 1e-10f) return;
    lastPos = *hit;
    GameEvent::OnMouseMove.Invoke(*hit);
}

void InputManager::OnDestroy() {
    // Unsubscribes before the base teardown, so a later state change cannot call a destroyed
    // component.
    GameEvent::OnGameStateChanged.RemoveListener(this, &InputManager::OnGameStateChanged);
    Singleton<InputManager>::OnDestroy();
}

}  // namespace game
