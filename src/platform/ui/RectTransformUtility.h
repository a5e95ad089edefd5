#pragma once
// Conversions between logical screen pixels (y down) and interface elements, through the canvas
// the element lies under. An element outside any canvas has no screen place (nullopt / false).

#include <optional>

#include "platform/Math.h"

namespace engine::ui {

class RectTransform;
class Canvas;

class RectTransformUtility {
public:
    // The element's local units (y up) -> screen pixels.
    static std::optional<Mat3> LocalToScreenMatrix(const RectTransform& rt);
    // A screen point in the element's local units.
    static std::optional<Vec2> ScreenPointToLocalPoint(const RectTransform& rt, Vec2 screen);
    static std::optional<Vec2> LocalPointToScreenPoint(const RectTransform& rt, Vec2 local);
    // Whether the screen point lies inside the element's rectangle.
    static bool RectangleContainsScreenPoint(const RectTransform& rt, Vec2 screen);
    // The element's rectangle as an axis-aligned screen rectangle (its bounds when rotated).
    static std::optional<Rect> ScreenRect(const RectTransform& rt);
    // The root canvas the element is drawn with, or nullptr.
    static Canvas* CanvasOf(const RectTransform& rt);
};

}  // namespace engine::ui
