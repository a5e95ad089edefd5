/*
 * Keeps a number within a range and shows it through the anchors of a fill and a handle. Touches
 * go through SetFromScreen, which turns the position into a 0..1 fraction, and then through
 * SetNormalizedValue to SetValue, the one place that notifies listeners. UpdateVisuals works the
 * other way, from the value back to the fraction and the anchors.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransformUtility.h"

namespace engine::ui {

float Slider::Clamp(float v) const {
    // The limits may be given in reverse order, but std::clamp requires the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float c = Clamp(v);
    // Stops repeats here: with wholeNumbers, a drag from 2.1 to 2.4 stays at 2 and raises no
    // event.
    if (c == value_) return;
    value_ = c;
    UpdateVisuals();
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range would divide by zero.
    if (maxValue == minValue) return 0;
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(Lerp(minValue, maxValue, Clamp01(n))); }

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    auto along = [&](Vec2 v, float f) {
        (axis == 0 ? v.x : v.y) = f;
        return v;
    };
    if (RectTransform* fill = fillRect.Get()) {
        // The fill spans from the start side to the value. At 0.3 it covers 0 to 0.3 of its parent
        // along the axis, or 0.7 to 1 when reversed; across the axis it spans the full parent.
        Vec2 mn{0, 0}, mx{1, 1};
        if (reversed)
            mn = along(mn, 1 - n);
        else
            mx = along(mx, n);
        if (fill->anchorMin() != mn || fill->anchorMax() != mx) fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.Get()) {
        float f = reversed ? 1 - n : n;
        // Both anchors share the same place along the axis, so the handle sits at that point and
        // keeps its own length there.
        Vec2 mn = along({0, 0}, f), mx = along({1, 1}, f);
        if (handle->anchorMin() != mn || handle->anchorMax() != mx) handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromScreen(Vec2 screen) {
    // The area the handle (or the fill) moves in; the slider itself without either.
    const RectTransform* area = &rectTransform();
    // Anchors are fractions of the parent's rectangle, so measuring the touch in that same
    // rectangle puts the handle under the finger.
    if (RectTransform* h = handleRect.Get(); h && h->parentRect())
        area = h->parentRect();
    else if (RectTransform* f = fillRect.Get(); f && f->parentRect())
        area = f->parentRect();
    auto local = RectTransformUtility::ScreenPointToLocalPoint(*area, screen);
    if (!local) return;
    Rect r = area->rect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    // An area without length yields 0 instead of a division by zero. Touches beyond the ends give
    // values outside 0..1, which SetNormalizedValue clamps, so a drag may leave the slider.
    float n = vertical ? (r.h > 0 ? (local->y - r.y) / r.h : 0) : (r.w > 0 ? (local->x - r.x) / r.w : 0);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // The base class records the press first, which the pressed look depends on.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::OnBeginDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::RemapRefs(const RefRemap& remap) {
    remap.Remap(fillRect);
    remap.Remap(handleRect);
}

}  // namespace engine::ui
