/*
 * Turns clicks on interactable controls into events and matches a toggle's graphic to its stored
 * value.
 */
#include "platform/ui/Button.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Value and graphic change before listeners run, so a listener reading isOn() sees the new
    // state, and one setting the same value again returns at once.
    isOn_ = on;
    UpdateGraphic();
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    UpdateGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnEnable() { UpdateGraphic(); }

void Toggle::RemapRefs(const RefRemap& remap) { remap.Remap(graphic); }

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

}  // namespace engine::ui
