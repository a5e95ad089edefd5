/*
 * Opens, stacks and closes the popups of a scene, and installs function hooks through which
 * ScreenHooks and BaseScene reach them without a manager pointer. An opening runs as a routine: it
 * takes a popup already in `popups` or copies its template, hands it to the caller's callback,
 * shows it and then reports it. Two orders tell what is on top, and an opening updates both: the
 * list `popups`, which the queries read, and the child order, which the back key reads. Awake
 * installs the hooks, Start preloads popups and enables the back key, and OnDestroy removes the
 * hooks.
 */
#include "ui/PopupManager.h"

#include <memory>

#include "board/GameEvent.h"
#include "core/Content.h"
#include "game/BaseScene.h"
#include "game/ScreenHooks.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PopupAnimator.h"
#include "platform/ui/RectTransform.h"

namespace game {

namespace {

// The manager whose hooks are installed, so a second manager's end does not clear the first's.
engine::Ref<PopupManager>& hooked() {
    static engine::Ref<PopupManager> manager;
    return manager;
}

}  // namespace

PopupManager* PopupManager::Create() {
    engine::SceneObject* root = engine::SceneObject::Create("PopupManager");
    // The canvas is added before the manager, so Awake can find it with GetComponent even if it
    // runs before `canvas` is set below.
    auto* c = root->AddComponent<engine::ui::Canvas>();
    c->sortingLayerName = "UI";
    c->sortingOrder = kSortingOrder;
    PopupManager* manager = root->AddComponent<PopupManager>();
    manager->canvas = engine::Ref<engine::ui::Canvas>(c);
    return manager;
}

void PopupManager::Awake() {
    Singleton<PopupManager>::Awake();
    if (!canvas.Get()) canvas = engine::Ref<engine::ui::Canvas>(GetComponent<engine::ui::Canvas>());
    InstallHooks();
}

void PopupManager::InstallHooks() {
    engine::Ref<PopupManager> self(this);
    // A later manager overwrites both this entry and the hooks, so the last one to install them
    // owns them. The lambdas hold a Ref and test it at each call: once the manager is gone they
    // return false or None, or do nothing.
    hooked() = self;
    ScreenHooks::open = [self](PopupID id) {
        PopupManager* m = self.Get();
        if (!m) return false;
        if (id == m->showingPopup()) return true;
        // OpenPopup returns nothing, so the template is looked up here to let the hook answer
        // false. A popup that already exists needs no template, and one already on top counts as
        // opened.
        if (!m->GetPopup(id) && !Content::GetPrefab<Popup>([id](Popup& p) { return p.popupID == id; })) {
            engine::Log::Error("No popup template for ", EnumUtil::ToString(id), ": it cannot be opened");
            return false;
        }
        m->OpenPopup<Popup>(id);
        return true;
    };
    ScreenHooks::showingPopup = [self] {
        PopupManager* m = self.Get();
        return m ? m->showingPopup() : PopupID::None;
    };
    ScreenHooks::hasPopup = [self] {
        PopupManager* m = self.Get();
        return m && m->hasPopup();
    };
    ScreenHooks::isPopupActive = [self](PopupID id) {
        PopupManager* m = self.Get();
        return m && m->IsPopupActive(id);
    };
    // A scene without an interface camera keeps the popups as an overlay of the screen.
    BaseScene::hooks.popupCamera = [self](engine::Camera* camera) {
        PopupManager* m = self.Get();
        if (!m) return;
        if (camera)
            m->OnSetupCamera(*camera);
        else
            m->DisableAllPopup();
    };
    BaseScene::hooks.disableAllPopups = [self] {
        if (PopupManager* m = self.Get()) m->DisableAllPopup();
    };
}

void PopupManager::OnDestroy() {
    // Only the owner of the hooks clears them. If manager B installed its hooks after A, the end
    // of A leaves those of B working.
    if (hooked().GetUnchecked() == this) {
        ScreenHooks::ClearPopupHooks();
        BaseScene::hooks.popupCamera = nullptr;
        BaseScene::hooks.disableAllPopups = nullptr;
        hooked().Reset();
    }
    Singleton<PopupManager>::OnDestroy();
}

void PopupManager::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(popups);
    remap.Remap(canvas);
}

void PopupManager::Start() {
    // CreatePopup does not list its copy, so it is listed here; GetPopup then finds it and the
    // first opening makes no second copy. An identifier without a template is skipped.
    for (PopupID id : preInstantsPopups) {
        if (Popup* p = CreatePopup(id)) popups.emplace_back(p);
    }
    isInit = true;
}

Popup* PopupManager::CreatePopup(PopupID popupID) {
    Popup* tmpl = Content::GetPrefab<Popup>([popupID](Popup& p) { return p.popupID == popupID; });
    if (!tmpl) {
        engine::Log::Error("No popup template for ", EnumUtil::ToString(popupID), ": it cannot be opened");
        return nullptr;
    }
    engine::SceneObject* copy = engine::Instantiate(tmpl->gameObject(), &gameObject());
    if (!copy) return nullptr;
    // Replaces whatever placement the copy brought along; a stretched rect with zero offsets fills
    // the manager's rect.
    copy->transform().SetLocalRotation(0);
    copy->transform().SetLocalPosition({0, 0, 0});
    copy->transform().SetLocalScale({1, 1, 1});
    if (auto* rt = copy->GetComponent<engine::ui::RectTransform>()) {
        rt->Stretch();
        rt->SetOffsetMin({0, 0});
        rt->SetOffsetMax({0, 0});
    }
    return copy->GetComponent<Popup>();
}

// ---- queries ----

std::vector<Popup*> PopupManager::GetOpeningPopups() const {
    std::vector<Popup*> out;
    for (const auto& r : popups) {
        Popup* p = r.Get();
        if (p && p->isShown()) out.push_back(p);
    }
    return out;
}

PopupID PopupManager::showingPopup() const {
    // Searched from the end because openings append. With A, B, A in the list and both shown, A is
    // on top; once A is closed, both of its entries are skipped and B is the answer.
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        Popup* p = it->Get();
        if (p && p->isShown()) return p->popupID;
    }
    return PopupID::None;
}

bool PopupManager::hasPopup() const { return !GetOpeningPopups().empty(); }

bool PopupManager::IsPopupActive(PopupID popupID) const {
    for (const auto& r : popups) {
        Popup* p = r.Get();
        if (p && p->popupID == popupID && p->isShown()) return true;
    }
    return false;
}

Popup* PopupManager::GetPopup(PopupID popupID) const {
    for (const auto& r : popups) {
        Popup* p = r.Get();
        if (p && p->popupID == popupID) return p;
    }
    return nullptr;
}

// ---- opening ----

engine::Routine PopupManager::IEOpenSyncPopup(PopupID popupID, std::function<void(Popup&)> onOpened, float delay) {
    // Held as a Ref because waits and callbacks below can outlive the popup; it is read again
    // after each of them, and the routine ends if the popup is gone.
    engine::Ref<Popup> ref(GetPopup(popupID));
    if (!ref.Get()) ref = engine::Ref<Popup>(CreatePopup(popupID));
    if (!ref.Get()) co_return;

    // Whether this opening shows the loading popup (until its popup has opened).
    auto loading = std::make_shared<bool>(false);
    if (delay > 0) {
        *loading = true;
        OpenPopup<Popup>(PopupID::PopupLoading);
        co_await engine::WaitSeconds(delay);
        if (!ref.Get()) co_return;
    }
    // Appended even when already listed: the new last entry is what makes showingPopup name this
    // popup, while its older entries stay in place.
    popups.push_back(ref);
    Popup* popup = ref.Get();
    // A popup that is already shown lets the loading popup go at once; otherwise the onOpen
    // listener below closes it. Clearing the flag first keeps that listener from closing it a
    // second time.
    if (popup->isShown() && *loading) {
        *loading = false;
        if (Popup* l = GetPopup(PopupID::PopupLoading); l && l->isShown()) l->Close();
    }
    if (onOpened) onOpened(*popup);
    if (!(popup = ref.Get())) co_return;
    engine::Ref<PopupManager> self(this);
    // The flag belongs to this one opening. With delay 0 it is false from the start, so the
    // listener does nothing and cannot close a loading popup that another opening put up.
    popup->onOpen.AddListener([self, loading] {
        if (!*loading) return;
        *loading = false;
        if (PopupManager* m = self.Get(); m && m->GetPopup(PopupID::PopupLoading))
            m->OnClosePopup<Popup>(PopupID::PopupLoading);
    });
    popup->transform().SetAsLastSibling();
    popup->OnShow();
    GameEvent::OnPopupChanged.Invoke(static_cast<int>(GetOpeningPopups().size()));

    if (!(popup = ref.Get())) co_return;
    // Waits in real seconds, unlike the game-time delay above, so the end of the opening does not
    // depend on game time. Without an animator or a current clip there is no wait.
    if (engine::ui::PopupAnimator* a = popup->animator.Get(); a && a->currentClip())
        co_await engine::WaitRealSeconds(a->currentClipLength());
    if (!(popup = ref.Get())) co_return;
    popup->OnShowDone();
    if (!(popup = ref.Get())) co_return;
    OnShowDone.Invoke(popupID, *popup);
}

// ---- closing ----

void PopupManager::OnCloseDone(PopupID popupID) {
    OnCloseDoneEvent.Invoke(popupID);
    // Counted after the event, so the number reflects what its listeners have just opened or
    // closed.
    GameEvent::OnPopupChanged.Invoke(static_cast<int>(GetOpeningPopups().size()));
}

void PopupManager::CloseCurrentPopup() {
    engine::SceneObject& self = gameObject();
    // Goes from the last child down, since an opening moves its popup to the end. Inactive
    // children and those without a Popup are passed over.
    for (size_t i = self.childCount(); i-- > 0;) {
        engine::SceneObject* child = self.GetChild(i);
        if (!child || !child->activeSelf()) continue;
        Popup* popup = child->GetComponent<Popup>();
        if (!popup) continue;
        // Returns instead of going on to the next child: a win popup or one already closing also
        // shields the popups beneath it from the back key.
        if (popup->isPopupGameWin || popup->isClosing) return;
        popup->Close();
        StartRoutine(popup->IEClose());
        return;
    }
}

void PopupManager::DisableAllPopup() {
    engine::SceneObject& self = gameObject();
    // The entries in `popups` stay, so a later opening finds and reuses the same objects.
    for (size_t i = 0; i < self.childCount(); ++i) {
        engine::SceneObject* child = self.GetChild(i);
        if (child && child->activeSelf() && child->GetComponent<Popup>()) child->SetActive(false);
    }
}

void PopupManager::OnSetupCamera(engine::Camera& camera) {
    if (engine::ui::Canvas* c = canvas.Get()) {
        c->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
        c->SetWorldCamera(camera);
        c->planeDistance = kPlaneDistance;
        c->sortingLayerName = "UI";
        c->sortingOrder = kSortingOrder;
    }
    // The hook for a scene without a camera hides the popups too, so either way none stays shown
    // across the change.
    DisableAllPopup();
}

// The back key, after everything else of the frame has seen it.
void PopupManager::LateUpdate() {
    if (isInit && engine::Input::BackDown() && hasPopup()) CloseCurrentPopup();
}

}  // namespace game
