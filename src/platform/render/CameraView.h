#pragma once
// Orthographic camera maths. The camera shows 2 * orthographicSize world units vertically,
// centred on position, inside its viewport of the logical screen (pixels, y down). The
// horizontal extent follows the viewport's aspect ratio.

#include "platform/Math.h"

namespace engine {

struct CameraView {
    Vec2 position{0, 0};
    float orthographicSize = 5;
    Vec2 screenSize{450, 975};  // logical screen in pixels
    Rect viewport{0, 0, 1, 1};  // normalised part of the screen the camera draws into (y down)

    // The viewport in screen pixels.
    Rect PixelRect() const;
    float aspect() const;
    // Screen pixels per world unit.
    float PixelsPerUnit() const;
    // World -> screen pixels (y down) and back.
    Mat3 WorldToScreenMatrix() const;
    Mat3 ScreenToWorldMatrix() const { return WorldToScreenMatrix().Inverse(); }
    // Point conversions work relative to the camera, so they stay exact far from the origin.
    Vec2 WorldToScreen(Vec2 world) const;
    Vec2 ScreenToWorld(Vec2 screen) const;
    // The world rectangle in view.
    Rect WorldBounds() const;
};

}  // namespace engine
