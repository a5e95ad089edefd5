#pragma once
// Button: calls onClick when a touch that went down on it is released over it while it is
// interactable. Dragging off it and releasing elsewhere, or a drag taken over by a scroll list,
// is no click.

#include "platform/ui/Selectable.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {

class Button : public ComponentT<Button, Selectable> {
public:
    Button() = default;
    Button(const Button&) = default;

    UIEvent<> onClick;

    void OnPointerClick(const PointerEventData& e) override;
};

// Toggle: flips isOn on a click and reports the new value. The optional graphic (a check mark)
// is shown while on.
class Graphic;

class Toggle : public ComponentT<Toggle, Selectable> {
public:
    Toggle() = default;
    Toggle(const Toggle&) = default;

    UIEvent<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    // Sets the value; listeners hear of a change only.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData& e) override;
    void OnEnable() override;
    void RemapRefs(const RefRemap& remap) override;

private:
    void UpdateGraphic();
    bool isOn_ = false;
};

}  // namespace engine::ui
