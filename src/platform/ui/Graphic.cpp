/*
 * Converts an element's y-up rectangle into draw parameters for the y-down draw list, and gives a
 * graphic's object a RectTransform when it has none.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

DrawParams GraphicDraw::Params(Color color, Rect* local) const {
    DrawParams p;
    p.space = DrawSpace::Screen;
    // Flip to the draw list's y-down local space.
    p.transform = toScreen * Mat3{1, 0, 0, -1, 0, 0};
    p.color = color * tint;
    p.layer = layer;
    p.order = order;
    p.group = group;
    p.clip = clip;
    // Negating y makes the top edge the smallest value: y 10 with height 20 becomes -30.
    if (local) *local = {rect.x, -(rect.y + rect.h), rect.w, rect.h};
    return p;
}

RectTransform& Graphic::rectTransform() const {
    auto* rt = RectTransform::Of(gameObject());
    if (!rt) rt = gameObject().AddComponent<RectTransform>();
    return *rt;
}

void Graphic::Awake() { rectTransform(); }

}  // namespace engine::ui
