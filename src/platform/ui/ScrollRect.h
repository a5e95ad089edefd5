#pragma once
// ScrollRect: a vertical scroll list. Dragging moves the content up and down inside the
// viewport; released, it glides on (inertia, slowing by decelerationRate per second) and springs
// back when pulled past an end (Elastic) or stops at the ends (Clamped). Children of the
// viewport are clipped to it (a RectMask2D is added to the viewport). A drag that starts on a
// button in the list scrolls the list and cancels the button's press. Runs on real time, so
// lists scroll while the game is paused.

#include <optional>

#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {

class ScrollRect : public ComponentT<ScrollRect>, public PointerHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    ScrollRect() = default;
    ScrollRect(const ScrollRect& other);

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // empty: the scroll rect's own rectangle
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    float scrollSensitivity = 40;     // canvas units per wheel step
    UIEvent<float> onValueChanged;    // verticalNormalizedPosition after a move

    // 1 = top, 0 = bottom (0 when the content fits).
    float verticalNormalizedPosition() const;
    void SetVerticalNormalizedPosition(float v);
    float velocity() const { return velocity_; }
    void StopMovement() { velocity_ = 0; }
    bool dragging() const { return dragging_; }

    bool HandlesDrag() const override { return true; }
    bool HandlesScroll() const override { return true; }
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(float steps) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    void RemapRefs(const RefRemap& remap) override;

private:
    RectTransform& ViewRect() const;
    // The content's lower and upper edge in viewport units, stretched to the viewport's height
    // when shorter (about its pivot).
    void ContentBounds(float* lo, float* hi) const;
    // How far the content must move so that it covers the viewport (0 when it does).
    float Offset(float delta) const;
    void MoveContent(float dy);
    std::optional<float> PointerLocalY(Vec2 screen) const;

    float velocity_ = 0;  // canvas units per second, + up
    bool dragging_ = false;
    float dragStartPointer_ = 0;
    float dragStartContent_ = 0;
    float prevContentY_ = 0;
};

}  // namespace engine::ui
