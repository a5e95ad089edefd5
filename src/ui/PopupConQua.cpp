/*
 * Runs a reward popup: each show copies the gift from the game screen, a tap on the claim button
 * asks for a rewarded video, and a watched video pays the gold through a flight of icons. The
 * isCalim flag, set in OnClaim before anything is paid, allows one payout per show and later tells
 * Close whether to take the gift off the screen. Callbacks that touch the popup hold an
 * engine::Ref instead of a bare pointer, since the video and the flight can end after the popup is
 * gone.
 */
#include "ui/PopupConQua.h"

#include <algorithm>

#include "audio/AudioAssistant.h"
#include "game/GameScene.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/FxClaimItem.h"
#include "ui/HeroPicture.h"
#include "ui/PopupNotice.h"
#include "ui/PopupTemplates.h"

namespace game {

using engine::ui::RectTransform;

namespace {

void ShowOverlay(bool on) {
    GameScene* screen = GameScene::main();
    if (engine::ui::Canvas* c = screen ? screen->sceneOverlayCanvas.Get() : nullptr) c->gameObject().SetActive(on);
}

}  // namespace

// Whole-number division, so 100 gold in 3 shares gives 33 each; a multiplier of 0 or less gives 0
// rather than a division by zero.
int32_t PopupConQua::Share(int32_t total, int32_t multiplier) { return multiplier > 0 ? total / multiplier : 0; }

void PopupConQua::OnShow() {
    Popup::OnShow();
    // Both flags start afresh at each show, or a popup object shown again would refuse the claim
    // and skip the work in Close.
    isCalim = false;
    closed_ = false;
    ShowOverlay(false);
    GameScene* screen = GameScene::main();
    gold = screen ? std::max(0, screen->quaGold) : 0;
    randomIndex = screen ? std::max(0, screen->randomReward) : 0;
    if (engine::ui::Text* t = goldTxt.Get()) t->SetText("+ " + std::to_string(gold));
    if (engine::ui::Button* b = btnClaim.Get()) {
        b->SetInteractable(true);
        // Without this a second show would add a second listener, and one tap would ask for two
        // videos.
        b->onClick.RemoveAllListeners();
        engine::Ref<PopupConQua> self(this);
        b->onClick.AddListener([self] {
            if (PopupConQua* p = self.Get()) p->OnClaimClick();
        });
    }
}

void PopupConQua::OnClaimClick() {
    AudioAssistant::PlaySound("BtnClick");
    auto fail = [] { PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable); };
    if (!services::ShowVideoReward) {
        fail();
        return;
    }
    engine::Ref<PopupConQua> self(this);
    services::ShowVideoReward(
        AdLocation::ConQua,
        [self] {
            // The video ends at some later time, so the popup is tested again: it must still
            // exist, be shown, not be on its way out, and not have paid yet.
            if (PopupConQua* p = self.Get(); p && p->isShown() && !p->isClosing && !p->isCalim) p->OnClaim();
        },
        fail);
}

void PopupConQua::OnClaim() {
    if (isCalim) return;  // one payout per gift
    isCalim = true;
    if (engine::ui::Button* b = btnClaim.Get()) b->SetInteractable(false);
    int32_t share = Share(gold, randomIndex);
    // Captures only the share, not the popup, so an icon that lands after the popup is gone still
    // pays.
    auto pay = [share] {
        if (share > 0) User::Instance().AddItem(ItemID::Gold, share, AdLocation::ConQua);
        AudioAssistant::PlaySound("Coin");
    };
    engine::Ref<PopupConQua> self(this);
    auto close = [self] {
        if (PopupConQua* p = self.Get()) p->Close();
    };
    FxClaimItem* fx = FxClaimItem::Instance();
    GameScene* screen = GameScene::main();
    engine::ui::Image* to = screen ? screen->TopBarIcon(ItemID::Gold) : nullptr;
    engine::ui::Image* from = iconGold.Get();
    // Without the flight, the top bar icon or the start icon nothing could land and pay, so the
    // shares are paid in a loop here and the popup closes at once.
    if (!fx || !to || !from) {
        engine::Log::Error("Gift: no claim flight in this scene; the ", randomIndex, " shares are paid at once");
        for (int32_t i = 0; i < randomIndex; ++i) pay();
        close();
        return;
    }
    // With 100 gold and randomIndex 5, four icons leave and each pays 20 on landing; the fifth 20
    // is paid at the end.
    fx->ItemMove(ItemID::Gold, randomIndex - 1, from->transform(), to->transform(), 0, pay, pay, close);
}

void PopupConQua::Close() {
    Popup::Close();
    if (closed_) return;  // the back key closes twice
    closed_ = true;
    GameScene* screen = GameScene::main();
    // Undoes the hiding done in OnShow, but only while the screen reports isPlaying.
    if (screen && screen->isPlaying) ShowOverlay(true);
    if (!isCalim || !screen) return;
    for (auto* b : {&screen->conQuaRight, &screen->conQuaLeft, &screen->quaBox})
        if (engine::ui::Button* button = b->Get()) button->gameObject().SetActive(false);
}

void PopupConQua::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(goldTxt);
    remap.Remap(btnClaim);
    remap.Remap(iconGold);
}

std::unique_ptr<engine::SceneObject> PopupConQua::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupConQua& popup = PopupTemplates::NewRoot<PopupConQua>(PopupID::PopupConQua, root);
    popup.isPause = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {380, 380}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    HeroPicture::Ribbon(p, "GIFT");
    kit::Picture(kit::At(p, "box", kit::kTop, {0, 130}, {120, 120}), "ui/gift_box");
    RectTransform* pill = kit::At(p, "reward", kit::kTop, {0, 228}, {230, 62});
    kit::Fill(pill, "ui/panel_inner", true);
    popup.iconGold = engine::Ref<engine::ui::Image>(
        kit::Picture(kit::At(&pill->gameObject(), "iconGold", {0, 0.5f}, {34, 0}, {42, 42}), "ui/coin"));
    popup.goldTxt = engine::Ref<engine::ui::Text>(
        kit::Label(kit::At(&pill->gameObject(), "goldTxt", {0, 0.5f}, {132, -2}, {160, 50}), "", 30));
    engine::ui::Button* claim = kit::MakeButton(p, "btnClaim", kit::kBottom, {0, -50}, {230, 74}, "ui/btn_green");
    kit::Picture(kit::At(&claim->gameObject(), "icon", {0, 0.5f}, {44, -3}, {42, 42}), "ui/icon_video");
    kit::Label(kit::At(&claim->gameObject(), "label", kit::kCentre, {20, -4}, {150, 56}), "CLAIM", 30);
    popup.btnClaim = engine::Ref<engine::ui::Button>(claim);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    return root;
}

}  // namespace game
