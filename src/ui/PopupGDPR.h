#pragma once
// PopupGDPR: the consent popup of the first launch. It thanks the player (with the product's
// name) and asks whether ads may use their data: "agree" stores AdConsent 1, "no thanks" 0, and
// both close it. The splash waits for it to close before the ads start. The back key does not
// close it: the player answers.

#include <memory>

#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class PopupGDPR : public engine::ComponentT<PopupGDPR, Popup> {
public:
    engine::Ref<engine::ui::Text> txtThankPlaying;
    engine::Ref<engine::ui::Button> btnAgree;
    engine::Ref<engine::ui::Button> btnNoThank;

    PopupGDPR() = default;
    PopupGDPR(const PopupGDPR&) = default;

    // Adds the popup's template to the popup templates (once at start-up).
    static void Install();
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void Answer(bool agree);
};

}  // namespace game
