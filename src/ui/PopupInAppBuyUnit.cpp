/*
 * Sells one unit for real money and gets it onto the board. A successful purchase is placed at
 * once in a free slot of the unit's kind; if that fails, the unit is counted as owed in the stored
 * settings. UnitPackDelivery turns changes of the line-up into later delivery attempts, run from
 * its Update in the prepare phase. Both routes go through PlaceUnit, which spawns the unit,
 * records it in the profile and unlocks its hero if needed. The card itself is filled from
 * heroData, so that has to be set before OnShow runs.
 */
#include "ui/PopupInAppBuyUnit.h"

#include <algorithm>
#include <string>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "board/GameEvent.h"
#include "board/ItemType.h"
#include "board/Slot.h"
#include "core/NumberUtils.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/BuyManager.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/PopupManager.h"
#include "ui/PopupNewCharacter.h"
#include "ui/PopupNotice.h"
#include "ui/PopupTemplates.h"

namespace game {

using engine::ui::RectTransform;

namespace {

// One settings key per unit: the shared prefix followed by the unit's enum name, so renaming an
// enum value would orphan counts already stored.
std::string OwedKey(ItemID unit) { return std::string(PopupInAppBuyUnit::kOwedKey) + EnumUtil::ToString(unit); }

bool IsUnit(ItemID id) { return ItemType::IsMeele(id) || ItemType::IsRange(id); }

}  // namespace

// ---- owed units ----

int PopupInAppBuyUnit::Owed(ItemID unit) {
    // An id that is neither melee nor ranged reads as nothing owed, without touching the settings.
    if (!IsUnit(unit)) return 0;
    int stored = engine::Settings::GetInt(OwedKey(unit), 0);
    int count = std::clamp(stored, 0, kMaxOwed);
    if (count != stored) {
        // The corrected count is written back, so the error is logged once and not at every read.
        // A stored -3, for example, becomes 0 and its key is removed.
        engine::Log::Error("Stored settings: ", OwedKey(unit), " = ", stored, " is out of 0..", kMaxOwed, "; ",
                           count, " is used");
        SetOwed(unit, count);
    }
    return count;
}

void PopupInAppBuyUnit::SetOwed(ItemID unit, int count) {
    if (!IsUnit(unit)) return;
    count = std::clamp(count, 0, kMaxOwed);
    // Zero is kept as an absent key, which Owed reads back as 0 through its default.
    if (count == 0)
        engine::Settings::DeleteKey(OwedKey(unit));
    else
        engine::Settings::SetInt(OwedKey(unit), count);
    engine::Settings::Save();
}

// Returns false when the unit cannot go on the board now; the caller then keeps it owed. The
// checks for scene, board, bonus level, character template and free slot all come before the
// spawn.
bool PopupInAppBuyUnit::PlaceUnit(ItemID unit) {
    GameScene* screen = GameScene::main();
    GameManager* gm = GameManager::Instance();
    BoardLayout* board = gm ? gm->board() : nullptr;
    if (!screen || !board || gm->isLevelBonus || !MainCharacter::FindTemplate(unit)) return false;
    Slot* slot = ItemType::IsRange(unit) ? screen->GetAvailableRangeSlot() : screen->GetAvailableMeleeSlot();
    if (!slot || !slot->position()) return false;
    int2 pos = *slot->position();
    AudioAssistant::PlaySound("Spawn");
    // The profile is touched only after the spawn succeeds, so a failed one leaves no line-up
    // entry for a unit that is not on the board.
    if (!board->SpawnContent(unit, pos, 1)) return false;
    User& user = User::Instance();
    user.AddContentDoiHinh(unit, pos);
    // Applies to a hero that is still locked; further copies of the same unit skip the
    // announcement. The unlock does not depend on a PopupManager being there.
    if (UserHero* hero = user.GetHero(unit); hero && !hero->unlocked) {
        user.UnlockHero(unit);
        if (PopupManager* m = PopupManager::Instance())
            m->OpenPopup<PopupNewCharacter>(PopupID::PopupNewCharacter, [unit](PopupNewCharacter& p) {
                p.SetData("New character", unit, true);
            });
    }
    return true;
}

// Goes through the melee merge order, then the ranged one, and returns how many units were placed.
// The first unit that cannot be placed ends the pass, and its count stays stored.
int PopupInAppBuyUnit::DeliverOwed() {
    int placed = 0;
    for (const auto* chain : {&CharacterDataManager::Instance().meelesMergerOrder,
                              &CharacterDataManager::Instance().rangesMergerOrder})
        for (const CharacterData* d : *chain) {
            if (!d) continue;
            for (int owed = Owed(d->id); owed > 0; --owed) {
                if (!PlaceUnit(d->id)) return placed;
                // Lowered after each placement, not once at the end, so stopping midway keeps the
                // right remainder: with 3 owed and room for 2, the settings end at 1.
                SetOwed(d->id, owed - 1);
                engine::Log::Info("An owed unit pack was placed: ", EnumUtil::ToString(d->id));
                ++placed;
            }
        }
    return placed;
}

void UnitPackDelivery::Start() {
    // The event only raises a flag. Placing a unit changes the line-up itself, so that work is
    // left to Update instead of running inside the event.
    GameEvent::OnDoiHinhChanged.AddListener(this, "owed", [this] { pending_ = true; });
}

void UnitPackDelivery::Update() {
    GameManager* gm = GameManager::Instance();
    // The flag survives these early returns, so a change made outside the prepare phase or in a
    // bonus level is acted on once both conditions allow it.
    if (!pending_ || !gm || gm->state() != GameState::Prepare || gm->isLevelBonus) return;
    // Cleared before delivering: a line-up change raised by the delivery sets it again and gets
    // its own pass.
    pending_ = false;
    PopupInAppBuyUnit::DeliverOwed();
}

void UnitPackDelivery::OnDestroy() { GameEvent::OnDoiHinhChanged.RemoveListener(this, "owed"); }

// ---- the popup ----

void PopupInAppBuyUnit::OnShow() {
    Popup::OnShow();
    buying_ = false;
    if (engine::ui::Button* b = btnBuy.Get()) {
        b->SetInteractable(true);
        // OnShow can run again on the same popup; without this, each showing would add another
        // listener and one click would call OnInApp several times.
        b->onClick.RemoveAllListeners();
        engine::Ref<PopupInAppBuyUnit> self(this);
        b->onClick.AddListener([self] {
            if (PopupInAppBuyUnit* p = self.Get()) p->OnInApp();
        });
    }
    if (engine::ui::Text* t = txtName.Get()) t->SetText(heroData ? heroData->characterName : "");
    if (engine::ui::Text* t = atkTxt.Get()) t->SetText(heroData ? NumberUtils::ToKMB(heroData->baseAtk) : "0");
    if (engine::ui::Text* t = hpTxt.Get()) t->SetText(heroData ? NumberUtils::ToKMB(heroData->baseHP) : "0");
    // The price hook may be unset or return an empty string; the button then reads BUY.
    std::string price = services::GetPrice ? services::GetPrice(ItemID::pack_buy_unit) : std::string();
    if (engine::ui::Text* t = priceTxt.Get()) t->SetText(price.empty() ? "BUY" : price);
    if (heroData) {
        engine::SkeletonGraphic* g =
            HeroPicture::Show(spawnedHeros, heroTf.Get(), heroData->id, HeroPicture::ThemeSkin(), AnimID::Victory, 10);
        if (g) {
            g->raycastTarget = true;
            g->transform().SetLocalScale({1.6f, 1.6f, 1});
        }
    }
}

void PopupInAppBuyUnit::OnInApp() {
    AudioAssistant::PlaySound("BtnClick");
    if (buying_ || !heroData) return;
    // Set before Buy is called, so a callback that comes back at once still finds the flag set and
    // clears it last. Until then further clicks are ignored.
    buying_ = true;
    if (engine::ui::Button* b = btnBuy.Get()) b->SetInteractable(false);
    engine::Ref<PopupInAppBuyUnit> self(this);
    auto done = [self](bool success) {
        if (PopupInAppBuyUnit* p = self.Get()) p->OnPurchased(success);
    };
    BuyManager::Instance().Buy({ItemValueFloat{ItemID::pack_buy_unit, 0}}, nullptr, done, AdLocation::PackBuyUnit);
}

void PopupInAppBuyUnit::OnPurchased(bool success) {
    buying_ = false;
    if (!success) {
        PopupNotice::Show(PopupNotice::kPurchaseFailed);
    } else if (heroData && !PlaceUnit(heroData->id)) {
        // Paid for: the unit waits for a free slot rather than vanish.
        SetOwed(heroData->id, Owed(heroData->id) + 1);
        engine::Log::Info("No free slot for the bought ", EnumUtil::ToString(heroData->id),
                          ": it is owed and placed when a slot frees");
        PopupNotice::Show("Message", "Your board is full: the unit joins it as soon as a place is free.");
    }
    // Reached after success and failure alike; a retry starts from a fresh OnShow, which enables
    // the button again.
    Close();
}

void PopupInAppBuyUnit::RemapRefs(const engine::RefRemap& remap) {
    // Refs set on the template must be redirected to the copy's own objects, so a new ref field of
    // this class needs its line here too.
    Popup::RemapRefs(remap);
    remap.Remap(btnBuy);
    remap.Remap(heroTf);
    remap.Remap(txtName);
    remap.Remap(atkTxt);
    remap.Remap(hpTxt);
    remap.Remap(priceTxt);
}

// Builds one stat pill with a fixed caption and returns only the value text, which starts empty
// and is filled in OnShow.
static engine::ui::Text* Stat(engine::SceneObject* parent, const char* name, engine::Vec2 at, const char* label) {
    RectTransform* pill = kit::At(parent, name, kit::kTop, at, {150, 50});
    kit::Fill(pill, "ui/panel_inner", true);
    HeroPicture::PanelText(kit::At(&pill->gameObject(), "label", {0, 0.5f}, {34, 0}, {60, 40}), label, 20);
    return kit::Label(kit::At(&pill->gameObject(), "value", {1, 0.5f}, {-50, -2}, {90, 40}), "", 24);
}

std::unique_ptr<engine::SceneObject> PopupInAppBuyUnit::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupInAppBuyUnit& popup = PopupTemplates::NewRoot<PopupInAppBuyUnit>(PopupID::PopupInAppBuyUnit, root);
    popup.isPause = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {390, 470}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    HeroPicture::Ribbon(p, "UNIT PACK");
    RectTransform* stage = kit::At(p, "stage", kit::kTop, {0, 160}, {330, 180});
    kit::Fill(stage, "ui/panel_inner", true);
    popup.heroTf = engine::Ref<RectTransform>(kit::At(p, "heroTf", kit::kTop, {0, 236}, {0, 0}));
    popup.txtName = engine::Ref<engine::ui::Text>(kit::Label(kit::At(p, "txtName", kit::kTop, {0, 280}, {330, 44}), "", 30));
    // The two pills sit 164 apart and are 150 wide, which leaves a gap of 14 between them.
    popup.atkTxt = engine::Ref<engine::ui::Text>(Stat(p, "atk", {-82, 334}, "ATK"));
    popup.hpTxt = engine::Ref<engine::ui::Text>(Stat(p, "hp", {82, 334}, "HP"));
    engine::ui::Button* buy = kit::MakeButton(p, "btnBuy", kit::kBottom, {0, -56}, {220, 74}, "ui/btn_orange");
    popup.priceTxt = engine::Ref<engine::ui::Text>(
        kit::Label(kit::At(&buy->gameObject(), "priceTxt", kit::kCentre, {0, -4}, {190, 56}), "BUY", 30));
    popup.btnBuy = engine::Ref<engine::ui::Button>(buy);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    return root;
}

}  // namespace game
