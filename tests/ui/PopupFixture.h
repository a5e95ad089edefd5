#pragma once
// The game scene with its screens installed (the popup manager as the game has it), plus probe
// popups on identifiers the game has no popup for: each records its protocol steps in `calls`.

#include <string>
#include <vector>

#include "game/GameScene.h"
#include "game/GameSceneHarness.h"
#include "game/ScreenHooks.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/PopupTemplates.h"
#include "ui/Screens.h"

namespace popuptest {

using game::Popup;
using game::PopupID;
using game::PopupManager;

inline std::vector<std::string> calls;

class ProbePopup : public engine::ComponentT<ProbePopup, Popup> {
public:
    void OnShow() override {
        Popup::OnShow();
        calls.push_back("OnShow " + game::EnumUtil::ToString(popupID));
    }
    void OnShowDone() override { calls.push_back("OnShowDone " + game::EnumUtil::ToString(popupID)); }
    void Close() override {
        Popup::Close();
        calls.push_back("Close " + game::EnumUtil::ToString(popupID));
    }
};

struct Probe {
    PopupID id;
    bool animated;
    bool isPause;
    bool isPopupGameWin;
};

// No animator; animated; animated and pausing; flagged as the game's win screen.
constexpr Probe kPlain{PopupID::PopupComingSoon, false, false, false};
constexpr Probe kAnimated{PopupID::PopupDailyGift, true, false, false};
constexpr Probe kPausing{PopupID::PopupDailyMission, true, true, false};
constexpr Probe kGameWin{PopupID::PopupGameWin, false, false, true};
constexpr Probe kProbes[] = {kPlain, kAnimated, kPausing, kGameWin};

inline std::unique_ptr<engine::SceneObject> MakeProbe(Probe p) {
    std::unique_ptr<engine::SceneObject> root;
    ProbePopup& popup = game::PopupTemplates::NewRoot<ProbePopup>(p.id, root, p.animated);
    popup.isPause = p.isPause;
    popup.isPopupGameWin = p.isPopupGameWin;
    // A close button in the middle of the screen.
    auto* rt = engine::SceneObject::Create("btnClose", root.get())->AddComponent<engine::ui::RectTransform>();
    rt->SetSizeDelta({120, 120});
    rt->gameObject().AddComponent<engine::ui::Image>();
    popup.btnClose = engine::Ref<engine::ui::Button>(rt->gameObject().AddComponent<engine::ui::Button>());
    return root;
}

class PopupSceneTest : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        calls.clear();
        game::Screens::Install();
        for (Probe p : kProbes) game::PopupTemplates::Add(p.id, [p] { return MakeProbe(p); });
        OpenGameScene(/*withInput=*/true, 1000);
    }
    void TearDown() override {
        CloseGameScene();
        for (Probe p : kProbes) game::PopupTemplates::Remove(p.id);
        game::Screens::Uninstall();
        engine::Time::SetTimeScale(1);
    }

    static PopupManager& manager() { return *PopupManager::Instance(); }
    ProbePopup* Open(PopupID id, std::function<void(ProbePopup&)> onOpened = {}) {
        manager().OpenPopup<ProbePopup>(id, std::move(onOpened));
        return dynamic_cast<ProbePopup*>(manager().GetPopup(id));
    }
    // Frames for that many seconds of real time (headless frames are 1/60 s).
    void RunRealSeconds(float seconds) { engine_->RunFrames(static_cast<int64_t>(seconds * 60) + 1); }
};

}  // namespace popuptest
