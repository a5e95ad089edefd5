#pragma once
// Graphic: the base of drawn interface elements (Image, Text). A graphic fills its
// RectTransform's rectangle, tinted by its colour and by the canvas groups above it, and by
// default stops touches that land on it (raycastTarget), even where it is fully transparent:
// a clear full-screen image is how a screen blocks the board behind it.

#include <optional>

#include "platform/Math.h"
#include "platform/render/DrawList.h"
#include "platform/scene/Component.h"

namespace engine::ui {

class RectTransform;

// Where and how a graphic draws this frame (made by the UISystem).
struct GraphicDraw {
    DrawList* list = nullptr;
    Mat3 toScreen;  // the element's local units (y up) -> logical screen pixels
    Rect rect;      // the element's rectangle in local units
    Color tint;     // canvas group alpha and press feedback, multiplied into the colour
    int layer = 0;
    int order = 0;
    SortGroup group;
    std::optional<Rect> clip;

    // Draw parameters whose local space is y down with the rectangle at `local` (for DrawList).
    DrawParams Params(Color color, Rect* local) const;
};

class Graphic : public Component {
public:
    Color color() const { return color_; }
    void SetColor(Color c) { color_ = c; }
    bool raycastTarget = true;

    RectTransform& rectTransform() const;
    // Adds this frame's draw items.
    virtual void Draw(const GraphicDraw& draw) const = 0;

    void Awake() override;

protected:
    Graphic() = default;
    Graphic(const Graphic&) = default;
    Color color_ = Color::White();
};

}  // namespace engine::ui
