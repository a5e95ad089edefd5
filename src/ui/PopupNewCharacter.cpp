/*
 * Fills and runs the popup that reveals a unit, and pays the gold bonus of its video button.
 * MakeTemplate builds the object tree with empty texts; SetData must then run for each reveal, as
 * it fills the texts, sets up the buttons and fixes the bonus. From there the close button leads
 * to OnClose, and the video button to OnAds, whose reward callback calls OnClaim to pay and close.
 * `goldReward` carries the amount from SetData to OnClaim, and `paying_` keeps it from being paid
 * twice.
 */
#include "ui/PopupNewCharacter.h"

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/SpineGraphicUtils.h"
#include "core/NumberUtils.h"
#include "game/GameScene.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/FxClaimItem.h"
#include "ui/PopupNotice.h"
#include "ui/PopupTemplates.h"

namespace game {

using engine::ui::RectTransform;

// Level 0 gives 5000 and level 3 gives 8000. The result is a multiple of 1000, so the division by
// kShares = 5 in OnClaim loses nothing: 8000 makes five shares of 1600. Other factors or another
// share count could leave a remainder unpaid.
int32_t PopupNewCharacter::GoldReward(int32_t playingLevel) { return playingLevel * 1000 + 5000; }

void PopupNewCharacter::SetData(const std::string& title, ItemID heroID, bool isNewHero) {
    AudioAssistant::PlaySound("NewHero");
    // The same popup object serves later reveals, so the state left by the last claim is undone
    // here: this flag, and further down the two buttons that OnClaim disabled.
    paying_ = false;
    const User& user = User::Instance();
    if (engine::ui::Text* t = txtTitle.Get()) t->SetText(title);
    // All three conditions are needed: a unit that is not new, or either tutorial still open,
    // hides the video button and leaves only the close button.
    bool offer = isNewHero && user.IsCompletedTutID(TutID::Level1) && user.IsCompletedTutID(TutID::Level2);
    if (engine::ui::Button* b = btnAds.Get()) {
        b->gameObject().SetActive(offer);
        b->SetInteractable(true);
    }
    if (engine::ui::Button* b = btnCool.Get()) {
        b->SetInteractable(true);
        // Alone, the close button takes the middle.
        if (RectTransform* rt = RectTransform::Of(b->gameObject()))
            rt->SetAnchoredPosition({offer ? 84.0f : 0.0f, rt->anchoredPosition().y});
    }
    // Find may give null; the name is then empty, both stats read "0" and no picture is requested.
    heroData = CharacterDataManager::Instance().Find(heroID);
    // Worked out once and kept, so the label and the later payment use the same amount even if the
    // playing level changes in between. The label is a shortened form; OnClaim works from the full
    // number.
    goldReward = GoldReward(user.Item(ItemID::PlayingLevel));
    if (engine::ui::Text* t = goldAdsTxt.Get()) t->SetText(NumberUtils::ToKMB(goldReward));
    if (engine::ui::Text* t = txtName.Get()) t->SetText(heroData ? heroData->characterName : "");
    if (engine::ui::Text* t = atkTxt.Get()) t->SetText(heroData ? std::to_string(heroData->baseAtk) : "0");
    if (engine::ui::Text* t = hpText.Get()) t->SetText(heroData ? std::to_string(heroData->baseHP) : "0");
    if (heroData) {
        engine::SkeletonGraphic* g = HeroPicture::Show(spawnedHeros, heroTf.Get(), heroID, HeroPicture::ThemeSkin(),
                                                       AnimID::Victory, 0);
        if (g) g->transform().SetLocalScale({1.6f, 1.6f, 1});
    }
    engine::Ref<PopupNewCharacter> self(this);
    if (engine::ui::Button* b = btnCool.Get()) {
        // Listeners are replaced, not added to. Without this, the third reveal on the same popup
        // would run OnClose three times for one click; the video button below needs the same.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self] {
            if (PopupNewCharacter* p = self.Get()) p->OnClose();
        });
    }
    if (engine::ui::Button* b = btnAds.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([self] {
            if (PopupNewCharacter* p = self.Get()) p->OnAds();
        });
    }
}

void PopupNewCharacter::OnAds() {
    AudioAssistant::PlaySound("BtnClick");
    auto fail = [] { PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable); };
    // The video service is a hook that may be unset. That case and a failure reported by the
    // service show the same notice, and the popup stays open for another try.
    if (!services::ShowVideoReward) {
        fail();
        return;
    }
    engine::Ref<PopupNewCharacter> self(this);
    services::ShowVideoReward(
        AdLocation::PopupNewCharacter,
        [self] {
            // The answer can come long after the click, so the popup must still exist, be shown
            // and not be closing; otherwise OnClaim is not called.
            if (PopupNewCharacter* p = self.Get(); p && p->isShown() && !p->isClosing) p->OnClaim();
        },
        fail);
}

void PopupNewCharacter::OnClaim() {
    if (paying_) return;  // one bonus per reveal
    paying_ = true;
    // Both buttons are locked until the next SetData, so no click can start another video or close
    // the popup during the flight.
    if (engine::ui::Button* b = btnAds.Get()) b->SetInteractable(false);
    if (engine::ui::Button* b = btnCool.Get()) b->SetInteractable(false);
    int32_t share = goldReward / kShares;
    // Captures only the share, not the popup, so a payment still works if the popup goes away
    // during the flight.
    auto pay = [share] {
        if (share > 0) User::Instance().AddItem(ItemID::Gold, share, AdLocation::PopupNewCharacter);
        AudioAssistant::PlaySound("Coin");
    };
    engine::Ref<PopupNewCharacter> self(this);
    // Calls Close rather than OnClose, which would add a button click sound.
    auto close = [self] {
        if (PopupNewCharacter* p = self.Get()) p->Close();
    };
    FxClaimItem* fx = FxClaimItem::Instance();
    GameScene* screen = GameScene::main();
    engine::ui::Image* to = screen ? screen->TopBarIcon(ItemID::Gold) : nullptr;
    engine::ui::Image* from = iconGold.Get();
    // The flight needs the effect, a start and a target. If one is missing, the loop makes the
    // same five payments directly, so the player gets the full bonus without the animation.
    if (!fx || !to || !from) {
        engine::Log::Error("New unit: no claim flight in this scene; the bonus is paid at once");
        for (int i = 0; i < kShares; ++i) pay();
        close();
        return;
    }
    // Four icons go with five shares, so the payments must come to one more than the icons.
    // Changing the icon count or either pay callback changes the total paid.
    fx->ItemMove(ItemID::Gold, kShares - 1, from->transform(), to->transform(), 0, pay, pay, close);
}

void PopupNewCharacter::OnClose() {
    AudioAssistant::PlaySound("BtnClick");
    Close();
}

void PopupNewCharacter::RemapRefs(const engine::RefRemap& remap) {
    // The base class remaps its own references first. A Ref member added to this class needs a
    // line here as well; heroData is a plain pointer that SetData sets anew.
    Popup::RemapRefs(remap);
    remap.Remap(txtTitle);
    remap.Remap(txtName);
    remap.Remap(atkTxt);
    remap.Remap(hpText);
    remap.Remap(goldAdsTxt);
    remap.Remap(heroTf);
    remap.Remap(btnCool);
    remap.Remap(btnAds);
    remap.Remap(iconGold);
}

// A stat line: the attribute's icon and its value.
static engine::ui::Text* StatPill(engine::SceneObject* parent, const char* name, engine::Vec2 at, const char* label) {
    RectTransform* pill = kit::At(parent, name, kit::kTop, at, {150, 50});
    kit::Fill(pill, "ui/panel_inner", true);
    HeroPicture::PanelText(kit::At(&pill->gameObject(), "label", {0, 0.5f}, {34, 0}, {60, 40}), label, 20);
    // Only the value is returned, as the label never changes; it starts empty and SetData writes
    // the number.
    return kit::Label(kit::At(&pill->gameObject(), "value", {1, 0.5f}, {-50, -2}, {90, 40}), "", 24);
}

std::unique_ptr<engine::SceneObject> PopupNewCharacter::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    // NewRoot fills `root`, which owns the tree; `popup` is a reference into it and is valid only
    // as long as that tree lives.
    PopupNewCharacter& popup = PopupTemplates::NewRoot<PopupNewCharacter>(PopupID::PopupNewCharacter, root);
    popup.isPause = true;
    popup.openSound = "";  // SetData plays the reveal's own sound
    kit::Backdrop(root.get(), 0.72f);
    RectTransform* panel = kit::Panel(root.get(), "panel", {390, 470}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    popup.txtTitle = engine::Ref<engine::ui::Text>(HeroPicture::Ribbon(p, "New character"));
    RectTransform* stage = kit::At(p, "stage", kit::kTop, {0, 160}, {330, 180});
    kit::Fill(stage, "ui/panel_inner", true);
    // A rect of zero size: it serves as the point where SetData places the unit's picture.
    RectTransform* hero = kit::At(p, "heroTf", kit::kTop, {0, 236}, {0, 0});
    popup.heroTf = engine::Ref<RectTransform>(hero);
    popup.txtName = engine::Ref<engine::ui::Text>(kit::Label(kit::At(p, "txtName", kit::kTop, {0, 280}, {330, 44}), "", 30));
    popup.atkTxt = engine::Ref<engine::ui::Text>(StatPill(p, "atk", {-82, 334}, "ATK"));
    popup.hpText = engine::Ref<engine::ui::Text>(StatPill(p, "hp", {82, 334}, "HP"));

    engine::ui::Button* ads = kit::MakeButton(p, "btnAds", kit::kBottom, {-84, -56}, {170, 72}, "ui/btn_green");
    kit::Picture(kit::At(&ads->gameObject(), "icon", {0, 0.5f}, {30, -3}, {34, 34}), "ui/icon_video");
    // More than decoration: OnClaim uses this icon as the start of the gold flight.
    popup.iconGold = engine::Ref<engine::ui::Image>(
        kit::Picture(kit::At(&ads->gameObject(), "iconGold", {0, 0.5f}, {64, -3}, {30, 30}), "ui/coin"));
    popup.goldAdsTxt = engine::Ref<engine::ui::Text>(
        kit::Label(kit::At(&ads->gameObject(), "goldAdsTxt", kit::kCentre, {30, -4}, {90, 50}), "", 26));
    popup.btnAds = engine::Ref<engine::ui::Button>(ads);
    // The 84 here is the place beside the video button. SetData writes the same 84 when the offer
    // is shown and 0 when it is not, so the two values must be changed together.
    popup.btnCool = engine::Ref<engine::ui::Button>(
        kit::TextButton(p, "btnCool", kit::kBottom, {84, -56}, {150, 72}, "ui/btn_blue", "COOL", 28));
    return root;
}

}  // namespace game
