/*
 * Projects a world point to screen pixels, then tests it against the canvas area shrunk by the
 * rectangle's reach on each side of its pivot. A point that fails is pulled back along the line to
 * the centre of that area. The result is converted to canvas world space and written to the
 * rectangle's transform. The Transform overload only unpacks its arguments and forwards.
 */
#include "core/GameObjectUtil.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/SceneObject.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

void GameObjectUtil::SetCanvasPos(Vec3 target, Vec3 offset, const engine::CameraView& camera,
                                  const engine::ui::Canvas& canvas, engine::ui::RectTransform& rect,
                                  bool& onScreen) {
    Vec2 screen = camera.WorldToScreen((target + offset).xy());
    engine::Rect area = canvas.pixelRect();
    float k = canvas.scaleFactor();
    // The size is scaled to pixels because the projected point and the canvas area are in pixels.
    Vec2 size = rect.size() * k;
    Vec2 pivot = rect.pivot();
    // How far the rectangle reaches from its pivot on screen (y down).
    float left = pivot.x * size.x, right = (1 - pivot.x) * size.x;
    // The pivot is measured upwards, so a height of 40 with pivot.y 0.25 reaches 30 up and 10
    // down.
    float top = (1 - pivot.y) * size.y, bottom = pivot.y * size.y;
    float minX = area.x + left, maxX = area.x + area.w - right;
    float minY = area.y + top, maxY = area.y + area.h - bottom;
    onScreen = screen.x >= minX && screen.x <= maxX && screen.y >= minY && screen.y <= maxY;
    Vec2 place = screen;
    if (!onScreen) {
        // Along the line from the screen centre to the point, up to the inset border.
        Vec2 c{(minX + maxX) * 0.5f, (minY + maxY) * 0.5f};
        Vec2 d = screen - c;
        // A rectangle larger than the area would give a negative half extent; zero pins it to the
        // centre on that axis.
        Vec2 half{std::max(0.0f, (maxX - minX) * 0.5f), std::max(0.0f, (maxY - minY) * 0.5f)};
        // The tighter axis wins: half {400, 300} and d {800, 300} give t = 0.5. Near-zero
        // components are skipped to avoid dividing by zero.
        float t = 1;
        if (std::fabs(d.x) > 1e-6f) t = std::min(t, half.x / std::fabs(d.x));
        if (std::fabs(d.y) > 1e-6f) t = std::min(t, half.y / std::fabs(d.y));
        place = c + d * (t * 0.999f);
    }
    Vec3 world = canvas.ScreenToWorld(place);
    engine::Transform& tr = rect.transform();
    // Only x and y move; the old z is kept.
    tr.SetPosition({world.x, world.y, tr.position().z});
}

void GameObjectUtil::SetCanvasPos(const engine::Transform& target, Vec3 offset, const engine::Camera& camera,
                                  const engine::ui::Canvas& canvas, engine::ui::RectTransform& rect,
                                  bool& onScreen) {
    SetCanvasPos(target.position(), offset, camera.view(), canvas, rect, onScreen);
}

}  // namespace game
