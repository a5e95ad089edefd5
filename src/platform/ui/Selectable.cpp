/*
 * Keeps the press state of a touch control and derives its look from it. OnPointerDown and
 * OnPointerUp set the state, SetPointerInside refines it while the touch is held, and visualScale
 * and visualTint read it when the control is drawn.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

// The press state is left out, so a copy made during a press starts released.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      PointerHandler(other),
      pressScale(other.pressScale),
      pressedTint(other.pressedTint),
      disabledTint(other.disabledTint),
      interactable_(other.interactable_) {}

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    // Ends a press in progress, so enabling the control again doesn't bring the pressed look back.
    if (!on) pressed_ = false;
}

bool Selectable::IsInteractable() const {
    if (!interactable_ || !isActiveAndEnabled()) return false;
    for (const SceneObject* o = &gameObject(); o; o = o->parent()) {
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            // This group cuts the chain, so groups further up have no say.
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

Color Selectable::visualTint() const {
    if (!interactable_) return disabledTint;
    return isPressed() ? pressedTint : Color::White();
}

RectTransform& Selectable::rectTransform() const {
    auto* rt = RectTransform::Of(gameObject());
    if (!rt) rt = gameObject().AddComponent<RectTransform>();
    return *rt;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
    pointerInside_ = true;
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
    pointerInside_ = false;
}

void Selectable::OnDisable() {
    pressed_ = false;
    pointerInside_ = false;
}

}  // namespace engine::ui
