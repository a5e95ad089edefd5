/*
 * Converts points and rectangles between an element's local units and screen pixels.
 * LocalToScreenMatrix is the basis: it gets the root canvas from CanvasOf, syncs the element and
 * builds one matrix, which the point and rectangle queries apply or invert. Without a canvas there
 * is no matrix, and the queries pass that on as nullopt or false.
 */
#include "platform/ui/RectTransformUtility.h"

#include <algorithm>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

Canvas* RectTransformUtility::CanvasOf(const RectTransform& rt) {
    Canvas* c = rt.gameObject().GetComponentInParent<Canvas>(true);
    return c ? &c->rootCanvas() : nullptr;
}

std::optional<Mat3> RectTransformUtility::LocalToScreenMatrix(const RectTransform& rt) {
    Canvas* canvas = CanvasOf(rt);
    if (!canvas) return std::nullopt;
    rt.Sync();
    const Mat3& rootWorld = canvas->transform().worldMatrix();
    // Dividing out the root's world matrix leaves the element's place in canvas units, so where
    // the canvas itself sits in the scene has no effect on the result.
    return canvas->CanvasToScreen() * rootWorld.Inverse() * rt.transform().worldMatrix();
}

std::optional<Vec2> RectTransformUtility::ScreenPointToLocalPoint(const RectTransform& rt, Vec2 screen) {
    auto m = LocalToScreenMatrix(rt);
    // An element scaled to zero on an axis flattens onto a line, so its matrix has no inverse. The
    // opposite direction still works and needs no such check.
    if (!m || std::fabs(m->Determinant()) < 1e-12f) return std::nullopt;
    return m->Inverse().Apply(screen);
}

std::optional<Vec2> RectTransformUtility::LocalPointToScreenPoint(const RectTransform& rt, Vec2 local) {
    auto m = LocalToScreenMatrix(rt);
    if (!m) return std::nullopt;
    return m->Apply(local);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rt, Vec2 screen) {
    auto p = ScreenPointToLocalPoint(rt, screen);
    return p && rt.rect().Contains(*p);
}

std::optional<Rect> RectTransformUtility::ScreenRect(const RectTransform& rt) {
    auto m = LocalToScreenMatrix(rt);
    if (!m) return std::nullopt;
    Rect r = rt.rect();
    // Rotation can make any corner the outermost one, so all four are mapped before taking the
    // extremes.
    Vec2 c[4] = {m->Apply({r.x, r.y}), m->Apply({r.x + r.w, r.y}), m->Apply({r.x, r.y + r.h}),
                 m->Apply({r.x + r.w, r.y + r.h})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace engine::ui
