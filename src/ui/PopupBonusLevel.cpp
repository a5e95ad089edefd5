/*
 * Puts a choice before the player, and both answers end in ReloadGameScene followed by Close.
 * OnShow settles once whether the offer is free; a tap on play then goes straight to
 * OnPlayBonusLevel or through OnAds, whose reward callback leads to the same method. isContinue is
 * shared with the Fireworks loop, and either answer clears it.
 */
#include "ui/PopupBonusLevel.h"

#include "audio/AudioAssistant.h"
#include "board/ContentPoolable.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "game/GameManager.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/HeroPicture.h"
#include "ui/PopupNotice.h"
#include "ui/SpinFx.h"
#include "ui/PopupTemplates.h"

namespace game {

using engine::ui::RectTransform;

// Compares with the first record in list order only. With records for levels 5 and 12, level 5
// gives true and level 12 false; an empty list makes no level free.
bool PopupBonusLevel::IsFree(int32_t playingLevel) {
    const auto& bonus = GridCreator::Instance().levelBonusDatas;
    return !bonus.empty() && bonus.front().level == playingLevel;
}

void PopupBonusLevel::OnShow() {
    Popup::OnShow();
    isContinue = true;
    if (engine::ui::Button* close = btnClose.Get()) {
        close->gameObject().SetActive(false);
        // Popup::OnShow has just bound this button to the plain Close. That listener must go,
        // since declining also has to clear the bonus flag and load the scene; for the same reason
        // the base call has to come first.
        close->onClick.RemoveAllListeners();
        engine::Ref<PopupBonusLevel> self(this);
        close->onClick.AddListener([self] {
            if (PopupBonusLevel* p = self.Get()) p->OnClosePopup();
        });
    }
    StartRoutine(ShowCloseLater());
    // Kept in a field so that the video mark, the label and the later tap all follow the same
    // decision.
    free_ = IsFree(User::Instance().Item(ItemID::PlayingLevel));
    if (engine::ui::Image* mark = ads.Get()) mark->gameObject().SetActive(!free_);
    if (engine::ui::Text* t = txtPlay.Get()) t->SetText(free_ ? "PLAY FREE" : "PLAY");
    if (engine::ui::Button* play = btnPlay.Get()) {
        // OnPlayBonusLevel disables the button, and a reused popup would otherwise open with it
        // still dead.
        play->SetInteractable(true);
        play->onClick.RemoveAllListeners();
        engine::Ref<PopupBonusLevel> self(this);
        play->onClick.AddListener([self] {
            PopupBonusLevel* p = self.Get();
            if (!p) return;
            AudioAssistant::PlaySound("BtnClick");
            if (p->free_)
                p->OnPlayBonusLevel();
            else
                p->OnAds();
        });
    }
    StartRoutine(Fireworks());
}

engine::Routine PopupBonusLevel::ShowCloseLater() {
    co_await engine::WaitSeconds(kCloseDelay);
    if (engine::ui::Button* close = btnClose.Get()) close->gameObject().SetActive(true);
}

// Waits before each burst, so the first comes about a second after opening. isContinue is tested
// again after the wait because the choice may fall within it: a tap at 2.8 s follows bursts at 1
// and 2, and the wake at 3 ends the loop. Empty lists end it too, before an index is drawn.
engine::Routine PopupBonusLevel::Fireworks() {
    while (isContinue) {
        co_await engine::WaitSeconds(kFireworkEvery);
        const std::vector<ItemID>& fireworks = ItemType::listFxFireWorks();
        if (!isContinue || listPos.empty() || fireworks.empty()) break;
        EmitSpinFxAt(fireworks[engine::Random::Range(0, static_cast<int>(fireworks.size()))], listPos);
    }
}

void PopupBonusLevel::OnAds() {
    engine::Ref<PopupBonusLevel> self(this);
    auto fail = [] { PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable); };
    // Without a video service the tap gives the same notice as a failed video, and the popup stays
    // open for another try or a decline.
    if (!services::ShowVideoReward) {
        fail();
        return;
    }
    services::ShowVideoReward(
        AdLocation::UnlockSkill,
        [self] {
            // The reward can arrive after the offer was declined or destroyed, and must not start
            // another load then. isShown alone is not enough, as it stays true while the close
            // animation plays.
            if (PopupBonusLevel* p = self.Get(); p && p->isShown() && !p->isClosing) p->OnPlayBonusLevel();
        },
        fail);
}

void PopupBonusLevel::OnPlayBonusLevel() {
    GameManager::isPlayLevelBonus = true;
    isContinue = false;
    // Keeps a second tap from requesting the scene load twice.
    if (engine::ui::Button* play = btnPlay.Get()) play->SetInteractable(false);
    ReloadGameScene();
    Close();
}

void PopupBonusLevel::OnClosePopup() {
    // Cleared before the load is requested, so a value left by an earlier offer cannot reach the
    // next scene.
    GameManager::isPlayLevelBonus = false;
    isContinue = false;
    ReloadGameScene();
    Close();
}

void PopupBonusLevel::ReloadGameScene() {
    const char* kGameScene = "GameScene";
    // Falls back to the current scene's name when "GameScene" is not registered. That name may be
    // unregistered as well, hence the second test; a failure is only logged, and the callers still
    // close the popup.
    std::string scene = engine::SceneManager::IsRegistered(kGameScene) ? std::string(kGameScene)
                                                                         : engine::SceneManager::activeScene().name();
    if (!engine::SceneManager::IsRegistered(scene) || !engine::SceneManager::LoadScene(scene))
        engine::Log::Error("The bonus level offer could not load the game scene ", scene);
}

void PopupBonusLevel::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(btnPlay);
    remap.Remap(ads);
    remap.Remap(txtPlay);
    remap.Remap(listPos);
}

std::unique_ptr<engine::SceneObject> PopupBonusLevel::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupBonusLevel& popup = PopupTemplates::NewRoot<PopupBonusLevel>(PopupID::PopupBonusLevel, root);
    popup.isPause = false;  // the close button's delay and the fireworks run on game time
    // The back key would skip the choice the scene load depends on.
    popup.isPopupGameWin = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {390, 360}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    HeroPicture::Ribbon(p, "BONUS LEVEL");
    kit::Picture(kit::At(p, "icon", kit::kTop, {0, 128}, {110, 110}), "ui/gift_box");
    engine::ui::Text* info = HeroPicture::PanelText(kit::At(p, "txtInfo", kit::kTop, {0, 218}, {330, 70}),
                                                    "Link twin units for a big reward!", 22);
    info->wrap = true;
    engine::ui::Button* play = kit::MakeButton(p, "btnPlay", kit::kBottom, {0, -62}, {240, 78}, "ui/btn_green");
    popup.ads = engine::Ref<engine::ui::Image>(
        kit::Picture(kit::At(&play->gameObject(), "ads", {0, 0.5f}, {44, -3}, {44, 44}), "ui/icon_video"));
    popup.txtPlay = engine::Ref<engine::ui::Text>(
        kit::Label(kit::At(&play->gameObject(), "txtPlay", kit::kCentre, {18, -4}, {160, 56}), "PLAY", 30));
    popup.btnPlay = engine::Ref<engine::ui::Button>(play);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    // Three zero-sized points that serve only as burst positions. With none of them, Fireworks
    // would stop after its first wait.
    for (engine::Vec2 at : {engine::Vec2{-140, -60}, engine::Vec2{140, -60}, engine::Vec2{0, -140}})
        popup.listPos.emplace_back(kit::At(p, "fxPos", kit::kCentre, at, {0, 0}));
    return root;
}

}  // namespace game
