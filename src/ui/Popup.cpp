/*
 * Carries a popup from showing to hiding. OnShow activates it and wires the close button; Close
 * then either starts the DestroyPopup timer or, without an animator, goes straight to
 * _DestroyPopup, which tells the manager last. isClosing ties the two ends together: the first
 * effective Close sets it and the next OnShow clears it.
 */
#include "ui/Popup.h"

#include "audio/AudioAssistant.h"
#include "board/GameState.h"
#include "game/GameManager.h"
#include "game/ScreenHooks.h"
#include "platform/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopupAnimator.h"
#include "platform/ui/RectTransform.h"
#include "ui/PopupManager.h"

namespace game {

namespace {

void SetGameState(GameState state) {
    if (GameManager* gm = GameManager::Instance()) gm->SetState(state);
}

}  // namespace

void Popup::TakeAnimator() {
    if (!animator.Get()) animator = engine::Ref<engine::ui::PopupAnimator>(GetComponent<engine::ui::PopupAnimator>());
}

// Taken on waking too, not only at the first frame, so the very first opening already animates.
void Popup::Awake() { TakeAnimator(); }

void Popup::Start() { TakeAnimator(); }

void Popup::OnDisable() {
    onOpen.RemoveAllListeners();
    onClose.RemoveAllListeners();
    onCloseDone.RemoveAllListeners();
}

void Popup::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(animator);
    remap.Remap(btnClose);
    remap.Remap(rootObj);
}

bool Popup::isShown() const { return gameObject().activeInHierarchy(); }

void Popup::OnShow() {
    bool inGame = ScreenHooks::InGameScene();
    if (inGame) engine::Time::SetTimeScale(isPause ? 0.0f : 1.0f);
    // Activation comes before the animator is read below, because Awake is what fills it on a
    // first opening.
    gameObject().SetActive(true);
    isClosing = false;
    onOpen.Invoke();
    if (engine::ui::PopupAnimator* a = animator.Get()) a->Play("Open");
    if (engine::ui::Button* b = btnClose.Get()) {
        // The popup is reused, so old listeners go first; otherwise a third opening would leave
        // three, and one tap would play the click sound three times.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self = engine::Ref<Popup>(this)] {
            AudioAssistant::PlaySound("BtnClick");
            if (Popup* p = self.Get()) p->Close();
        });
    }
    if (engine::ui::RectTransform* root = rootObj.Get(); root && GameManager::IsLongScene())
        root->transform().SetLocalScale({kLongSceneRootScale, kLongSceneRootScale, kLongSceneRootScale});
    AudioAssistant::PlaySound(openSound);
    if (inGame) SetGameState(GameState::Popup);
}

void Popup::Close() {
    if (ScreenHooks::InGameScene()) SetGameState(GameState::Prepare);
    // Stops a repeated call, such as the one from IEClose, from starting a second timer while the
    // first still runs.
    if (skipClose || isClosing) return;
    isClosing = true;
    if (engine::ui::PopupAnimator* a = animator.Get()) {
        // A popup that is not shown cannot run the timer; it stays as it is until shown again.
        a->Play("Close");
        if (isActiveAndEnabled()) StartRoutine(DestroyPopup());
        return;
    }
    _DestroyPopup();
}

engine::Routine Popup::IEClose() {
    engine::Ref<Popup> self(this);
    co_await engine::WaitRealSeconds(kSecondCloseDelay);
    if (Popup* p = self.Get()) p->Close();
}

engine::Routine Popup::DestroyPopup() {
    co_await engine::WaitRealSeconds(kCloseDelay);
    _DestroyPopup();
}

void Popup::Hide() {
    if (engine::ui::PopupAnimator* a = animator.Get()) a->Play("Close");
}

void Popup::_DestroyPopup() {
    engine::Ref<Popup> self(this);
    onClose.Invoke();
    // A listener of onClose may destroy the popup, so the Ref is tested before any member is
    // touched again.
    if (!self.Get()) return;
    gameObject().SetActive(false);
    onCloseDone.Invoke();
    if (!self.Get()) return;
    PopupManager* manager = PopupManager::Instance();
    if (manager) manager->OnCloseDone(popupID);
    // Asked only after the manager was told of this close. Having no manager counts as having no
    // popup left, so the scale still returns to 1.
    if (ScreenHooks::InGameScene() && !(manager && manager->hasPopup())) engine::Time::SetTimeScale(1);
}

}  // namespace game
