/*
 * Maps world to screen and back with one scale, pixels per unit, around the viewport's centre.
 * World y points up and screen y down, hence the opposite signs on y.
 */
#include "platform/render/CameraView.h"

namespace engine {

Rect CameraView::PixelRect() const {
    return {viewport.x * screenSize.x, viewport.y * screenSize.y, viewport.w * screenSize.x,
            viewport.h * screenSize.y};
}

float CameraView::aspect() const {
    Rect r = PixelRect();
    // A viewport without height counts as square, avoiding a division by zero.
    return r.h > 0 ? r.w / r.h : 1.0f;
}

float CameraView::PixelsPerUnit() const {
    float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    // With the defaults: 975 / (2 * 5) = 97.5 pixels per unit.
    return PixelRect().h / (2 * size);
}

Mat3 CameraView::WorldToScreenMatrix() const {
    Rect r = PixelRect();
    float ppu = PixelsPerUnit();
    Vec2 centre = r.Center();
    // Scale, flip y, and put the camera position at the viewport centre.
    return {ppu, 0, 0, -ppu, centre.x - position.x * ppu, centre.y + position.y * ppu};
}

Vec2 CameraView::WorldToScreen(Vec2 world) const {
    // Subtracting before scaling keeps the numbers small, which preserves float precision.
    Vec2 d = (world - position) * PixelsPerUnit();
    Vec2 c = PixelRect().Center();
    return {c.x + d.x, c.y - d.y};
}

Vec2 CameraView::ScreenToWorld(Vec2 screen) const {
    Vec2 c = PixelRect().Center();
    float ppu = PixelsPerUnit();
    return {position.x + (screen.x - c.x) / ppu, position.y - (screen.y - c.y) / ppu};
}

Rect CameraView::WorldBounds() const {
    float halfH = orthographicSize, halfW = orthographicSize * aspect();
    return {position.x - halfW, position.y - halfH, halfW * 2, halfH * 2};
}

}  // namespace engine
