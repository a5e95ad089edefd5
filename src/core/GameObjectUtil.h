#pragma once
// Placing interface rectangles over things in the world (floating damage numbers, markers).

#include "platform/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraView.h"
#include "platform/ui/Canvas.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace game {

struct GameObjectUtil {
    // Puts rect over the world position target + offset as the camera shows it. When the point
    // is on screen with room for the whole rectangle, it goes there and onScreen is true;
    // otherwise it is pinned to the screen border in the direction of the point, inset by its
    // own size (a hair inside, factor 0.999), and onScreen is false. An orthographic camera
    // has everything in front of it.
    static void SetCanvasPos(engine::Vec3 target, engine::Vec3 offset, const engine::CameraView& camera,
                             const engine::ui::Canvas& canvas, engine::ui::RectTransform& rect, bool& onScreen);
    static void SetCanvasPos(const engine::Transform& target, engine::Vec3 offset, const engine::Camera& camera,
                             const engine::ui::Canvas& canvas, engine::ui::RectTransform& rect, bool& onScreen);
};

}  // namespace game
