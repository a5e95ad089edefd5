#pragma once
// Slider: a value between minValue and maxValue (0..1 by default) set by pressing and dragging
// along it. It lays out its fill (stretched from the start to the value) and its handle (at the
// value) inside their parents' rectangles every frame.

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {

class Slider : public ComponentT<Slider, Selectable> {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;
    Slider(const Slider&) = default;

    UIEvent<float> onValueChanged;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;

    float value() const { return value_; }
    // Clamped (and rounded with wholeNumbers); listeners hear of a change only.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    // Places the fill and the handle (the layout pass calls it).
    void UpdateVisuals();

    bool HandlesDrag() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void RemapRefs(const RefRemap& remap) override;

private:
    float Clamp(float v) const;
    void SetFromScreen(Vec2 screen);
    float value_ = 0;
};

}  // namespace engine::ui
