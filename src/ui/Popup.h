#pragma once
// Popup: the base of every screen that lies over the game screen. A popup is made from a
// template in the content registry (found by popupID), shown and closed only through the
// PopupManager, and never destroyed by it: closing deactivates it, the next opening reuses it.
//
//     PopupManager::Instance()->OpenPopup<PopupNotice>(PopupID::PopupNotice, [](PopupNotice& p) {
//         p.SetData("RETRY", "Video Ads not available");      // before OnShow, maybe inactive
//         p.onClose.AddListener([] { ... });                  // dropped when the popup hides
//     });
//
// - OnShow (the show hook): in the game scene it sets the time scale (0 when isPause, else 1)
//   and the game state Popup; it activates the popup, raises onOpen, plays "Open", binds btnClose
//   and plays openSound. Subclasses that override OnShow or Close call the base first.
// - Close: in the game scene it sets the game state Prepare on every call; unless skipClose or
//   isClosing, it plays "Close" and hides the popup 0.5 s of real time later (at once without an
//   animator): onClose, deactivate, onCloseDone, then the manager's OnCloseDone.
// - Disabling the popup stops its routines and drops the run-time listeners of onOpen, onClose
//   and onCloseDone; listeners added with AddPersistentListener (authored) stay.

#include <string>

#include "game/PopupID.h"
#include "platform/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {
class Button;
class PopupAnimator;
class RectTransform;
}  // namespace engine::ui

namespace game {

class Popup : public engine::ComponentT<Popup> {
public:
    // Seconds of real time between Close and the popup's deactivation, with an animator.
    static constexpr float kCloseDelay = 0.5f;
    // Seconds of real time between the back key's close and its second Close.
    static constexpr float kSecondCloseDelay = 0.1f;
    // The root's scale on a long screen.
    static constexpr float kLongSceneRootScale = 0.9f;

    PopupID popupID = PopupID::None;
    // While the game scene is current, showing this popup sets the time scale to 0 (else 1).
    bool isPause = false;
    std::string openSound = "Popup";
    engine::ui::UIEvent<> onOpen, onClose, onCloseDone;
    // The popup's animation controller ("Open" and "Close"); taken from its own object.
    engine::Ref<engine::ui::PopupAnimator> animator;
    // The back key never closes this popup.
    bool isPopupGameWin = false;
    engine::Ref<engine::ui::Button> btnClose;
    // The content root; shown at kLongSceneRootScale on a long screen.
    engine::Ref<engine::ui::RectTransform> rootObj;
    // While set, Close does nothing (but set the game state).
    bool skipClose = false;
    // Set when a close begins, cleared when the popup is shown again.
    bool isClosing = false;

    Popup() = default;
    Popup(const Popup&) = default;

    // ---- the protocol (overridable, in this order) ----
    virtual void OnShow();
    // After the opening animation; empty here.
    virtual void OnShowDone() {}
    virtual void Close();
    // Waits kSecondCloseDelay of real time, then Close (the back key's second close).
    virtual engine::Routine IEClose();
    // Waits kCloseDelay of real time, then the final close step.
    virtual engine::Routine DestroyPopup();
    // Plays the "Close" state only, without closing.
    void Hide();

    // Active in the hierarchy (shown or closing).
    bool isShown() const;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

protected:
    // The final close step: onClose, deactivate, onCloseDone, the manager's OnCloseDone, and the
    // time scale back to 1 when it was the last open popup of the game scene.
    void _DestroyPopup();

private:
    void TakeAnimator();
};

}  // namespace game
