#pragma once
// PopupManager: the one popup manager of a scene. Its popups are its child objects, copied from
// the templates of the content registry by popupID on their first opening (or when the manager
// starts, for preInstantsPopups) and reused after.
//
//     PopupManager::Instance()->OpenPopup<PopupNotice>(PopupID::PopupNotice, [](PopupNotice& p) {
//         p.SetData("Notice", "Purchase failed!");
//     });
//
// Opening (delay 0, as every opening of the game passes) runs inside OpenPopup up to the wait
// for the "Open" clip, in this order: find or create, append to the open-order list, onOpened,
// draw on top, OnShow, OnPopupChanged (the number of open popups); after the clip, the popup's
// OnShowDone and then the static OnShowDone. Opening the popup that is on top does nothing at
// all; there is no queue, several openings may run at once. The open-order list `popups` keeps
// every opening (a popup may be listed several times); its last active entry is on top.
//
// The back key (Escape, the window's back), checked after each frame once the manager has
// started, closes the topmost active popup unless it is flagged isPopupGameWin or already
// closing. A popup identifier with no template cannot be opened: one error line, nothing shown.

#include <functional>
#include <string>
#include <vector>

#include "core/EnumUtil.h"
#include "core/Event.h"
#include "core/Singleton.h"
#include "game/PopupID.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine {
class Camera;
class Scene;
}  // namespace engine

namespace engine::ui {
class Canvas;
}

namespace game {

class PopupManager : public engine::ComponentT<PopupManager, Singleton<PopupManager>> {
public:
    // The popups' canvas draws on "UI" at this order: above the game screen, below the claim
    // flight (50) and the tutorial (1000).
    static constexpr int kSortingOrder = 20;
    static constexpr float kPlaneDistance = 2;

    // Popups created when the manager starts, in this order.
    std::vector<PopupID> preInstantsPopups;
    // The open-order list (see above).
    std::vector<engine::Ref<Popup>> popups;
    engine::Ref<engine::ui::Canvas> canvas;
    // A popup has finished opening (after its "Open" clip).
    static inline Event<PopupID, Popup&> OnShowDone;
    // A popup has finished closing.
    static inline Event<PopupID> OnCloseDoneEvent;
    // Set once the preloading has run; the back key is ignored before.
    bool isInit = false;

    // Opens the popup of that identifier as T. onOpened (may be empty) gets it before its show
    // hook, to put its data in; delay: seconds of game time behind the loading popup first.
    template <class T>
    void OpenPopup(PopupID popupID, std::function<void(T&)> onOpened = {}, float delay = 0);
    // The identifier of the last open entry of the open-order list, or None.
    PopupID showingPopup() const;
    // The open (active) entries of the open-order list, in list order, duplicates kept.
    std::vector<Popup*> GetOpeningPopups() const;
    bool hasPopup() const;
    bool IsPopupActive(PopupID popupID) const;
    // The first entry of the open-order list with that identifier, or null.
    Popup* GetPopup(PopupID popupID) const;
    // Closes the first entry with that identifier when it is open, after onOpened (if given).
    template <class T>
    void OnClosePopup(PopupID popupID, std::function<void(T&)> onOpened = {});
    // The back key's close of the topmost open popup.
    void CloseCurrentPopup();
    // Deactivates every open child popup, with no close steps or events.
    void DisableAllPopup();
    // Draws the popups through the scene's interface camera.
    void OnSetupCamera(engine::Camera& camera);
    // A popup's close has finished: OnCloseDoneEvent, then OnPopupChanged.
    void OnCloseDone(PopupID popupID);

    // A new popup from its template, a child of the manager stretched over it (not listed);
    // null after an error line when there is no template.
    Popup* CreatePopup(PopupID popupID);

    // A manager with its canvas as a new root of the scene being built.
    static PopupManager* Create();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine IEOpenSyncPopup(PopupID popupID, std::function<void(Popup&)> onOpened, float delay);
    void InstallHooks();
    template <class T>
    static std::function<void(Popup&)> As(PopupID popupID, std::function<void(T&)> f);
};

// ============================== template definitions ==============================

template <class T>
std::function<void(Popup&)> PopupManager::As(PopupID popupID, std::function<void(T&)> f) {
    if (!f) return {};
    return [popupID, f = std::move(f)](Popup& p) {
        if (T* t = dynamic_cast<T*>(&p))
            f(*t);
        else
            engine::Log::Error("The popup ", EnumUtil::ToString(popupID), " is not of the type its caller asked for");
    };
}

template <class T>
void PopupManager::OpenPopup(PopupID popupID, std::function<void(T&)> onOpened, float delay) {
    static_assert(std::is_base_of_v<Popup, T>, "OpenPopup opens popups: T must derive from Popup");
    if (popupID == showingPopup()) return;
    StartRoutine(IEOpenSyncPopup(popupID, As<T>(popupID, std::move(onOpened)), delay));
}

template <class T>
void PopupManager::OnClosePopup(PopupID popupID, std::function<void(T&)> onOpened) {
    static_assert(std::is_base_of_v<Popup, T>, "OnClosePopup closes popups: T must derive from Popup");
    Popup* popup = GetPopup(popupID);
    if (!popup) {
        engine::Log::Error("Cannot close the popup ", EnumUtil::ToString(popupID), ": it was never opened");
        return;
    }
    if (!popup->isShown()) return;
    if (auto f = As<T>(popupID, std::move(onOpened))) f(*popup);
    popup->Close();
}

}  // namespace game
