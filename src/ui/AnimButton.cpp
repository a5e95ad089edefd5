/*
 * Keeps a button and its highlight in step: SetInteractable passes one flag to the button and on
 * to SetHighlight, which sets the skeleton's track 0 and the on and off objects. Parts that are
 * not set are skipped.
 */
#include "ui/AnimButton.h"

#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"

namespace game {

void AnimButton::Awake() { Target(); }

engine::ui::Button* AnimButton::Target() {
    // Looked up whenever the reference is empty, so SetInteractable also works before Awake.
    if (!button.Get()) button = engine::Ref<engine::ui::Button>(GetComponent<engine::ui::Button>());
    return button.Get();
}

bool AnimButton::interactable() const {
    // Reads the stored reference without a lookup; no button counts as not interactable.
    const engine::ui::Button* b = button.Get();
    return b ? b->interactable() : false;
}

void AnimButton::SetInteractable(bool on) {
    if (engine::ui::Button* b = Target()) b->SetInteractable(on);
    SetHighlight(on);
}

void AnimButton::SetHighlight(bool on) {
    highlight_ = on;
    if (engine::SkeletonGraphic* a = anim.Get()) {
        if (engine::AnimationState* state = a->state()) {
            if (on) {
                if (!onAnim.empty()) state->SetAnimation(0, onAnim, true);
                if (engine::Skeleton* s = a->skeleton()) s->color = engine::Color::White();
            } else if (!offAnim.empty()) {
                state->SetAnimation(0, offAnim, false);
            } else {
                state->ClearTrack(0);
            }
        }
    }
    if (engine::SceneObject* off = offObj.Get()) {
        off->SetActive(!on);
        // Without an offObj the picture's object is left alone, so offAnim can play on it.
        if (engine::SkeletonGraphic* a = anim.Get()) a->gameObject().SetActive(on);
    }
    if (engine::SceneObject* onO = onObj.Get()) onO->SetActive(on);
}

void AnimButton::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(anim);
    remap.Remap(onObj);
    remap.Remap(offObj);
    remap.Remap(button);
}

}  // namespace game
