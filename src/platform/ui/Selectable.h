#pragma once
// Selectable: the base of touchable controls (Button, Toggle, Slider). While held with the
// touch over it, the control and everything below it are drawn scaled to pressScale around its
// centre and darkened by pressedTint (its touch area stays as it was); a control that is not interactable is drawn with
// disabledTint. Canvas groups above with interactable off also make it ignore touches.

#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerHandler.h"

namespace engine::ui {

class RectTransform;

class Selectable : public Component, public PointerHandler {
public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Its own flag and every canvas group above it allow touches, and it is active and enabled.
    bool IsInteractable() const;

    float pressScale = 0.92f;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.62f, 0.62f, 0.62f, 1};

    // Held down with the touch over it (what the press feedback shows).
    bool isPressed() const { return pressed_ && pointerInside_ && IsInteractable(); }
    // The drawing scale and tint the UISystem applies to this control's subtree.
    float visualScale() const { return isPressed() ? pressScale : 1.0f; }
    Color visualTint() const;

    RectTransform& rectTransform() const;

    bool HandlesPress() const override { return true; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;
    // The UISystem reports whether the held touch is over this control.
    void SetPointerInside(bool inside) { pointerInside_ = inside; }

protected:
    Selectable() = default;
    Selectable(const Selectable& other);
    bool interactable_ = true;
    bool pressed_ = false;
    bool pointerInside_ = false;
};

}  // namespace engine::ui
