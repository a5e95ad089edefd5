/*
 * Draws one skill's card in a pooled list and handles its buttons: use the skill, watch videos to
 * unlock it, or upgrade it with gold or a video. SetData binds the cell to a skill and subscribes
 * it to events. User holds the state, and the cell reads it again in RefreshProgress, which picks
 * the visible parts, calls ShowUpgradeTexts and starts OnUnlock once enough videos are counted.
 * Purchases may answer late, when the cell already shows another skill or is back in the pool, so
 * their callbacks check the cell before touching it. Listening ends on despawn and on destruction.
 */
#include "ui/SkillCellView.h"

#include <algorithm>
#include <string>

#include "audio/AudioAssistant.h"
#include "battle/characters/SpineGraphicUtils.h"
#include "board/GameEvent.h"
#include "core/Content.h"
#include "core/NumberUtils.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/BuyManager.h"
#include "profile/SkillInfo.h"
#include "profile/User.h"
#include "ui/PopupManager.h"
#include "ui/PopupNotice.h"
#include "ui/PopupUnlockSkill.h"
#include "ui/SpriteManager.h"

namespace game {

using engine::Vec2;
using kit::RectTransform;

namespace {

using kit::SetText;
using kit::Show;

// The picture behind a skill, by its place in the table (the colours of the hero frames).
std::string SkillBg(ItemID skill) {
    // The frame follows the row's place, counted from 1 and held at 5: the third row gets
    // HeroBg_3, the eighth HeroBg_5. A skill that isn't in the table gets HeroBg_1.
    auto rows = dictSkillsInfo();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].skill == skill) return "ui/HeroBg_" + std::to_string(std::clamp<size_t>(i + 1, 1, 5));
    return "ui/HeroBg_1";
}

}  // namespace

// The fields are listed by hand so that heroGraphic_ and heroShown_ are left out. If they were
// copied, ShowHero in the copy could destroy the original's figure, or return early and show none.
// A new ref field has to be added both here and in RemapRefs.
SkillCellView::SkillCellView(const SkillCellView& other)
    : engine::ComponentT<SkillCellView, Item>(other),
      skillID(other.skillID),
      skillImg(other.skillImg),
      iconSprite(other.iconSprite),
      selectedIcon(other.selectedIcon),
      progressBar(other.progressBar),
      skillNameTxt(other.skillNameTxt),
      skillDmgTxt(other.skillDmgTxt),
      progressText(other.progressText),
      lockText(other.lockText),
      txtLevel(other.txtLevel),
      txtGoldUpgrade(other.txtGoldUpgrade),
      textAds(other.textAds),
      maxLevelText(other.maxLevelText),
      txtPlusPower(other.txtPlusPower),
      txtPower(other.txtPower),
      btnSelectSkill(other.btnSelectSkill),
      btnAds(other.btnAds),
      btnUpgrade(other.btnUpgrade),
      groupParent(other.groupParent),
      progressBarParent(other.progressBarParent),
      iconHero(other.iconHero) {}  // a copy shows no hero until it is set up

// Looked up anew on each call because a reused cell changes its skillID. The result can be null,
// and the callers test for that before using it.
UserSkill* SkillCellView::userSkill() const {
    return User::Instance().GetSkill(skillID);
}

// Binds the cell to a skill and draws it in full. It may be called again on a reused cell, so
// button listeners are cleared before they are added and ShowHero replaces the old figure.
void SkillCellView::SetData(ItemID skill, ItemID hero) {
    skillID = skill;
    const SkillInfo* row = FindSkillInfo(skill);
    // Needs both the table row and the player's record. skillID must already be set, since
    // userSkill() searches by it. If either is missing the cell logs the skill and hides itself.
    if (!row || !userSkill()) {
        engine::Log::Error("SkillCellView: no card for the skill ", EnumUtil::ToString(skill));
        gameObject().SetActive(false);
        return;
    }
    if (engine::ui::Button* b = btnAds.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { OnAds(); });
    }
    if (engine::ui::Button* b = btnUpgrade.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { OnBtnUpgradeClick(); });
    }
    if (engine::ui::Button* b = btnSelectSkill.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { OnSelectSkill(); });
    }
    Listen(true);
    if (engine::ui::Image* img = skillImg.Get()) img->SetSprite(engine::Sprites::Find(SkillBg(skill)));
    if (engine::ui::Image* img = iconSprite.Get()) img->SetSprite(SpriteManager::Instance().GetSprite(skill, 0));
    ShowHero(hero);
    SetText(skillNameTxt, row->description);
    ShowUpgradeTexts();
    // The event tells only of later changes, so the present state is put in by hand; this sets the
    // USE or IN USE label and whether the button can be pressed.
    OnUsingSkillChanged(User::Instance().UsingSkill());
    // Comes last because it may unlock the skill and open a popup, which should find the card
    // already filled in.
    RefreshProgress();
}

// Puts the given hero's figure on the card, or leaves the place empty for ItemID::None.
void SkillCellView::ShowHero(ItemID hero) {
    RectTransform* place = iconHero.Get();
    if (!place) return;
    // The same hero with a living figure is kept, which spares a new spawn when the card is set up
    // again. If the spawn failed earlier, heroGraphic_ is empty and the next call tries once more.
    if (heroShown_ == hero && heroGraphic_.Get()) return;
    if (engine::SkeletonGraphic* old = heroGraphic_.Get()) engine::Destroy(&old->gameObject());
    heroGraphic_ = {};
    heroShown_ = hero;
    if (hero == ItemID::None) return;
    // The card's unit, looking at the skill; a little apart for the first melee, whose pose leans.
    place->SetAnchoredPosition(hero == ItemID::Danh_Gan_1 ? Vec2{-7, 25} : Vec2{0, 0});
    engine::SkeletonGraphic* g = SpineGraphicUtils::Spawn(hero, 1, AnimID::Idle, 0, &place->transform());
    if (!g) return;
    g->transform().SetLocalPosition({0, 0, 0});
    // The negative x scale mirrors the figure so that it faces the skill; its size is 0.62 on both
    // axes.
    g->transform().SetLocalScale({-0.62f, 0.62f, 1});
    heroGraphic_ = engine::Ref<engine::SkeletonGraphic>(g);
}

// Writes level, power and price, and chooses what the upgrade button shows. Both power texts get
// the same number, since RefreshProgress shows one or the other.
void SkillCellView::ShowUpgradeTexts() {
    UserSkill* skill = userSkill();
    if (!skill) return;
    int32_t level = skill->currentLevel, price = skill->goldUpgrade;
    int32_t power = User::GetSkillPower(*skill);
    bool maxed = level >= User::MaxSkillLevel;
    SetText(txtPlusPower, " +" + std::to_string(User::GetUpgradePower(*skill)));
    SetText(skillDmgTxt, std::to_string(power));
    SetText(txtPower, std::to_string(power));
    SetText(txtLevel, "Level " + std::to_string(level));
    SetText(txtGoldUpgrade, NumberUtils::ToKMB(price));
    // Gold equal to the price is enough. With a price of 1000, holding 900 shows the video offer
    // and holding 1000 shows the price. OnBtnUpgradeClick makes the same comparison, so the button
    // does what it displays; the two must be changed together.
    bool shortOfGold = User::Instance().Item(ItemID::Gold) < price;
    Show(textAds, shortOfGold);
    Show(txtGoldUpgrade, !shortOfGold);
    Show(maxLevelText, maxed);
    // Only ever hides the button. Showing it is decided in RefreshProgress, which also knows
    // whether the skill is unlocked.
    if (maxed) Show(btnUpgrade, false);
}

// Chooses which parts of the card are visible. The bottom row shows the lock text while the level
// is too low, the video progress once it is in reach, the upgrade button after unlocking, and MAX
// LEVEL at the top level.
void SkillCellView::RefreshProgress() {
    UserSkill* skill = userSkill();
    if (!skill) return;
    const User& user = User::Instance();
    bool unlocked = skill->unlocked;
    int32_t playing = user.Item(ItemID::PlayingLevel);
    int32_t needLevel = User::LevelToUnlock(*skill), needAds = User::AdsToUnlock(*skill);
    // Watching 1 of 4 videos fills 0.25 of the bar, and a count above the need is held at 1. A
    // need of zero shows a full bar and avoids dividing by zero.
    if (engine::ui::Image* bar = progressBar.Get())
        bar->SetFillAmount(needAds > 0 ? std::clamp(static_cast<float>(skill->adsWatched) / needAds, 0.0f, 1.0f) : 1);
    SetText(progressText, std::to_string(skill->adsWatched) + "/" + std::to_string(needAds));
    // The level is compared with one added: for a need of 5, PlayingLevel 4 is in reach and 3
    // still shows the lock text. The lock text below uses the opposite test, so a locked card
    // shows one of the two and never both.
    bool inReach = !unlocked && playing + 1 >= needLevel;
    Show(progressBarParent, inReach);
    Show(selectedIcon, unlocked && user.UsingSkill() == skillID);
    SetText(lockText, "Unlock At Level " + std::to_string(needLevel));
    Show(lockText, !unlocked && playing + 1 < needLevel);
    Show(btnAds, inReach && user.Item(ItemID::AdsSkillWatched) < needAds);
    bool upgradable = unlocked && skill->currentLevel < User::MaxSkillLevel;
    Show(btnUpgrade, upgradable);
    // While an upgrade is possible the card shows skillDmgTxt with the plus beside it; otherwise
    // txtPower stands alone in the same spot.
    Show(txtPlusPower, upgradable);
    Show(skillDmgTxt, upgradable);
    Show(txtPower, !upgradable);
    Show(btnSelectSkill, unlocked);
    ShowUpgradeTexts();
    // OnUnlock calls back into this method, and the !unlocked test is what ends the loop.
    // UnlockSkill must therefore have marked the skill before that second refresh.
    if (!unlocked && skill->adsWatched >= needAds) OnUnlock();
}

// Starts a video and counts it towards the unlocking. A refusal shows a notice and counts nothing.
void SkillCellView::OnAds() {
    AudioAssistant::PlaySound("BtnClick");
    engine::Ref<SkillCellView> self(this);
    // The id is kept by value because the cell may be bound to another skill before the answer
    // comes; skillID would then credit the wrong one.
    ItemID skill = skillID;
    BuyManager::Instance().Buy({{ItemID::Ads, 0}}, nullptr, [self, skill](bool ok) {
        if (!ok) {
            PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable);
            return;
        }
        User& user = User::Instance();
        // The count goes to User first and doesn't need the cell. If the cell is gone, the next
        // SetData for this skill refreshes it and finishes the unlocking.
        if (UserSkill* s = user.GetSkill(skill)) user.SetAdsWatched(*s, s->adsWatched + 1);
        // The cell may have gone back to its pool while the video played.
        if (SkillCellView* cell = self.Get(); cell && cell->skillID == skill && cell->isRegistered())
            cell->RefreshProgress();
    }, AdLocation::UnlockSkill);
}

// Called from RefreshProgress when the videos are complete. The skill is marked in User before
// anything is shown, because the closing refresh reads that mark.
void SkillCellView::OnUnlock() {
    User& user = User::Instance();
    user.UnlockSkill(skillID);
    Show(btnAds, false);
    Show(progressBarParent, false);
    Show(btnUpgrade, true);
    Show(btnSelectSkill, true);
    GameEvent::OnCardNotice.Invoke();
    // Moves the pointer to the next skill on by one, once for each unlocking.
    user.SetNextSkill(user.NextSkill() + 1);
    // The popup is given no skill: it shows whatever UsingSkill() returns when it opens.
    if (PopupManager* m = PopupManager::Instance())
        m->OpenPopup<PopupUnlockSkill>(PopupID::PopupUnlockSkill);
    RefreshProgress();
}

void SkillCellView::OnSelectSkill() {
    AudioAssistant::PlaySound("BtnClick");
    UserSkill* skill = userSkill();
    // A locked skill can't be put to use, even if a click reaches this method.
    if (skill && skill->unlocked) User::Instance().SetUsingSkill(skillID);
    // The button is disabled once its skill is in use, and stays enabled if the choice was not
    // taken.
    if (engine::ui::Button* b = btnSelectSkill.Get()) b->SetInteractable(User::Instance().UsingSkill() != skillID);
}

// Buys one upgrade with gold if the player has enough, otherwise offers a video. Locked skills and
// those at the top level are turned away before any purchase starts.
void SkillCellView::OnBtnUpgradeClick() {
    AudioAssistant::PlaySound("BtnClick");
    UserSkill* skill = userSkill();
    if (!skill || !skill->unlocked || skill->currentLevel >= User::MaxSkillLevel) return;
    engine::Ref<SkillCellView> self(this);
    ItemID id = skillID;
    // Gives the cell back only if it still exists, still shows the same skill and is registered.
    // Without the skill test a reused cell would upgrade whichever skill it shows now.
    auto again = [self, id]() -> SkillCellView* {
        SkillCellView* cell = self.Get();
        return cell && cell->skillID == id && cell->isRegistered() ? cell : nullptr;
    };
    if (User::Instance().Item(ItemID::Gold) >= skill->goldUpgrade) {
        // Held gold: the dispatcher answers at once.
        BuyManager::Instance().Buy({{ItemID::Gold, static_cast<float>(skill->goldUpgrade)}}, nullptr,
                                   [again](bool ok) {
                                       if (SkillCellView* cell = again(); ok && cell) cell->OnUpgrade();
                                   },
                                   AdLocation::None);
        return;
    }
    // Too little gold leads here. On success the levels are added through the cell if it is still
    // valid, which also redraws it, and directly in User if not.
    BuyManager::Instance().Buy({{ItemID::Ads, 0}}, nullptr, [again, id](bool ok) {
        if (!ok) {
            PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable);
            return;
        }
        if (SkillCellView* cell = again()) {
            cell->OnUpgradeAds();
            return;
        }
        // The screen closed while the video played: the levels are still the player's.
        User& user = User::Instance();
        if (UserSkill* s = user.GetSkill(id)) user.SetCurrentLevel(*s, s->currentLevel + kAdsUpgradeLevels);
    }, AdLocation::AdsUpgradeSkill);
}

// Raises the level, then the price for the next upgrade. It takes no gold itself, so it must run
// only after a paid purchase.
void SkillCellView::OnUpgrade() {
    User& user = User::Instance();
    UserSkill* skill = userSkill();
    if (!skill) return;
    // The dispatcher has taken the price from the gold.
    user.UpgradeSkill(skillID);
    // The sum is made in 64 bits and then held at the 32-bit limit: 2147483000 plus 1000 would
    // pass 2147483647 and overflow, so the price stops at that limit. GetGoldInc is asked after
    // UpgradeSkill and so sees the skill as upgraded.
    int64_t raised = static_cast<int64_t>(skill->goldUpgrade) + User::GetGoldInc(*skill);
    user.SetGoldUpgrade(*skill, static_cast<int32_t>(std::min<int64_t>(raised, INT32_MAX)));
    RefreshProgress();
}

void SkillCellView::OnUpgradeAds() {
    User& user = User::Instance();
    UserSkill* skill = userSkill();
    if (!skill) return;
    // Close to the top level a video gives fewer levels than kAdsUpgradeLevels, as the result
    // stops at MaxSkillLevel.
    user.SetCurrentLevel(*skill, std::min(skill->currentLevel + kAdsUpgradeLevels, User::MaxSkillLevel));
    RefreshProgress();
}

// Runs for each change of the skill in use, on the card that loses it as well as the one that
// gains it, and from SetData for the first state. The check mark also needs the skill to be
// unlocked; the label and the button compare only the ids.
void SkillCellView::OnUsingSkillChanged(ItemID using_) {
    UserSkill* skill = userSkill();
    bool unlocked = skill && skill->unlocked;
    Show(selectedIcon, unlocked && using_ == skillID);
    if (engine::ui::Button* b = btnSelectSkill.Get()) {
        b->SetInteractable(using_ != skillID);
        if (auto* label = b->gameObject().GetComponentInChildren<engine::ui::Text>(true))
            label->SetText(using_ == skillID ? "IN USE" : "USE");
    }
}

// The item is not looked at, because gold, the playing level and the count of watched videos each
// change the card. The refresh reads them all again.
void SkillCellView::OnItemChanged(ItemID, int) {
    RefreshProgress();
}

// Removes before adding, so repeated calls from SetData leave one subscription for each event.
// With false it only removes, which is harmless if nothing was added.
void SkillCellView::Listen(bool on) {
    GameEvent::OnchangeUsingSkill.RemoveListener(this, &SkillCellView::OnUsingSkillChanged);
    GameEvent::OnItemChanged.RemoveListener(this, &SkillCellView::OnItemChanged);
    if (!on) return;
    GameEvent::OnchangeUsingSkill.AddListener(this, &SkillCellView::OnUsingSkillChanged);
    GameEvent::OnItemChanged.AddListener(this, &SkillCellView::OnItemChanged);
}

// A pooled cell stays alive after it leaves the list. If it went on listening, an item change
// would refresh a card that isn't shown and could even unlock its skill.
void SkillCellView::OnDespawn() {
    Listen(false);
    Item::OnDespawn();
}

// The listeners are tied to this object, so they must be gone before it is, including when it is
// destroyed without being despawned.
void SkillCellView::OnDestroy() {
    Listen(false);
    Item::OnDestroy();
}

// Covers the same refs as the copy constructor, while heroGraphic_ is left out because a copy
// starts without one. The lists hold pointers so that the members themselves are remapped and not
// copies of them.
void SkillCellView::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    for (auto* r : {&skillImg, &iconSprite, &selectedIcon, &progressBar}) remap.Remap(*r);
    for (auto* r : {&skillNameTxt, &skillDmgTxt, &progressText, &lockText, &txtLevel, &txtGoldUpgrade, &textAds,
                    &maxLevelText, &txtPlusPower, &txtPower})
        remap.Remap(*r);
    for (auto* r : {&btnSelectSkill, &btnAds, &btnUpgrade}) remap.Remap(*r);
    for (auto* r : {&groupParent, &progressBarParent, &iconHero}) remap.Remap(*r);
}

// ---- the template ----

namespace {

// Places a label from the parent's top left corner and aligns its text to the left, which keeps
// the lines of the words column starting at the same edge.
engine::ui::Text* LeftLabel(engine::SceneObject* parent, std::string name, Vec2 centre, Vec2 size, std::string text,
                            float fontSize) {
    engine::ui::Text* t = kit::Label(kit::At(parent, std::move(name), kit::kTopLeft, centre, size), std::move(text),
                                     fontSize);
    t->alignH = engine::TextAlignH::Left;
    return t;
}

}  // namespace

// Builds the card once; the pooled cells are copies of it. Texts such as "Level 1" or "1K" last
// only until SetData fills the cell.
std::unique_ptr<engine::SceneObject> SkillCellView::MakeTemplate() {
    auto root = engine::SceneObject::CreateDetached("SKillCellView");
    // Switched off before the components are added, so the template itself doesn't act as a card.
    root->SetActive(false);
    auto* rt = root->AddComponent<RectTransform>();
    rt->SetSizeDelta({kWidth, kHeight});
    SkillCellView* cell = root->AddComponent<SkillCellView>();
    // RegisterTemplate searches the prefabs for this id, so it must be set before the template is
    // registered.
    cell->id = ItemID::SKillCellView;
    engine::SceneObject* c = root.get();
    kit::Fill(kit::Group(c, "bg"), "ui/cell", true);

    // The picture: the skill on its coloured card, the card's unit standing at its corner.
    RectTransform* card = kit::At(c, "skillImg", kit::kTopLeft, {74, 80}, {118, 128});
    cell->skillImg = engine::Ref<engine::ui::Image>(kit::Fill(card, "ui/HeroBg_2", false));
    cell->iconSprite = engine::Ref<engine::ui::Image>(
        kit::Picture(kit::At(&card->gameObject(), "iconSprite", kit::kCentre, {-12, -10}, {84, 84}), "ui/skill_CAB"));
    RectTransform* heroBox = kit::At(&card->gameObject(), "heroBox", kit::kBottomRight, {-22, -6}, {60, 70});
    RectTransform* hero = kit::At(&heroBox->gameObject(), "iconHero", kit::kCentre, {0, 0}, {60, 70});
    cell->iconHero = engine::Ref<RectTransform>(hero);
    cell->selectedIcon = engine::Ref<engine::ui::Image>(
        kit::Picture(kit::At(&card->gameObject(), "selectedIcon", kit::kTopRight, {-6, 6}, {38, 38}), "ui/check"));
    engine::ui::Button* select =
        kit::TextButton(c, "btnSelectSkill", kit::kTopLeft, {74, 164}, {118, 40}, "ui/btn_blue", "USE", 20);
    cell->btnSelectSkill = engine::Ref<engine::ui::Button>(select);

    // The words: title, level and power.
    RectTransform* group = kit::At(c, "groupParent", kit::kTopLeft, {262, 76}, {224, 128});
    cell->groupParent = engine::Ref<RectTransform>(group);
    engine::SceneObject* g = &group->gameObject();
    engine::ui::Text* name = LeftLabel(g, "skillNameTxt", {112, 22}, {224, 48}, "", 18);
    name->wrap = true;
    name->lineSpacing = 0.9f;
    cell->skillNameTxt = engine::Ref<engine::ui::Text>(name);
    engine::ui::Text* level = LeftLabel(g, "txtLevel", {112, 62}, {224, 28}, "Level 1", 20);
    level->SetColor(engine::Color::FromBytes(255, 226, 120));
    cell->txtLevel = engine::Ref<engine::ui::Text>(level);
    LeftLabel(g, "powerCaption", {34, 94}, {68, 28}, "Power", 18);
    // Lies exactly where txtPower does. RefreshProgress shows one of the two, so they don't
    // overlap on screen.
    cell->skillDmgTxt = engine::Ref<engine::ui::Text>(LeftLabel(g, "skillDmgTxt", {112, 94}, {84, 30}, "0", 22));
    cell->txtPower = engine::Ref<engine::ui::Text>(LeftLabel(g, "txtPower", {112, 94}, {84, 30}, "0", 22));
    engine::ui::Text* plus = LeftLabel(g, "txtPlusPower", {196, 94}, {80, 28}, " +0", 19);
    plus->SetColor(engine::Color::FromBytes(140, 240, 110));
    cell->txtPlusPower = engine::Ref<engine::ui::Text>(plus);

    // The bottom row: what the player can do now.
    engine::ui::Button* up = kit::MakeButton(c, "btnUpgrade", kit::kTopLeft, {300, 164}, {164, 46}, "ui/btn_green");
    cell->btnUpgrade = engine::Ref<engine::ui::Button>(up);
    RectTransform* gold = kit::At(&up->gameObject(), "txtGoldUpgrade", kit::kCentre, {14, -3}, {100, 40});
    cell->txtGoldUpgrade = engine::Ref<engine::ui::Text>(kit::Label(gold, "1K", 24));
    // The coin hangs under the price and the video picture under textAds, so each icon appears and
    // vanishes with its text when ShowUpgradeTexts switches between them.
    kit::Picture(kit::At(&gold->gameObject(), "coin", kit::kCentre, {-62, 0}, {30, 30}), "ui/coin");
    RectTransform* ads = kit::At(&up->gameObject(), "textAds", kit::kCentre, {16, -3}, {100, 40});
    cell->textAds = engine::Ref<engine::ui::Text>(kit::Label(ads, "+10 LV", 22));
    kit::Picture(kit::At(&ads->gameObject(), "video", kit::kCentre, {-66, 0}, {32, 32}), "ui/icon_video");
    engine::ui::Text* maxed = kit::Label(kit::At(c, "maxLevelText", kit::kTopLeft, {300, 164}, {200, 40}), "MAX LEVEL", 24);
    maxed->SetColor(engine::Color::FromBytes(255, 210, 80));
    cell->maxLevelText = engine::Ref<engine::ui::Text>(maxed);
    engine::ui::Text* lock =
        kit::Label(kit::At(c, "lockText", kit::kTopLeft, {288, 164}, {200, 40}), "Unlock At Level 5", 19);
    kit::Picture(kit::At(&lock->gameObject(), "lock", kit::kCentre, {-110, 0}, {28, 28}), "ui/lock");
    cell->lockText = engine::Ref<engine::ui::Text>(lock);

    // Shares the bottom row with the upgrade button, the MAX LEVEL text and the lock text. They
    // overlap in the layout and rely on RefreshProgress and ShowUpgradeTexts to show the right
    // one.
    RectTransform* progress = kit::At(c, "progressBarParent", kit::kTopLeft, {270, 164}, {236, 46});
    cell->progressBarParent = engine::Ref<RectTransform>(progress);
    engine::SceneObject* p = &progress->gameObject();
    RectTransform* back = kit::At(p, "progressBack", kit::kTopLeft, {54, 23}, {108, 30});
    kit::Fill(back, "ui/progress_back", true);
    RectTransform* fillRt = kit::Group(&back->gameObject(), "progressBar");
    // Insets the fill by 4 on each side, so the frame of the 108 by 30 back stays visible around
    // it.
    fillRt->SetOffsetMin({4, 4});
    fillRt->SetOffsetMax({-4, -4});
    engine::ui::Image* fill = kit::Fill(fillRt, "ui/progress_fill", false);
    // The Filled type with a horizontal method lets SetFillAmount cut the bar to a fraction of its
    // width.
    fill->type = engine::ImageType::Filled;
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0);
    cell->progressBar = engine::Ref<engine::ui::Image>(fill);
    cell->progressText =
        engine::Ref<engine::ui::Text>(kit::Label(kit::At(&back->gameObject(), "progressText", kit::kCentre, {0, -1},
                                                         {108, 30}), "0/1", 19));
    engine::ui::Button* watch = kit::MakeButton(p, "btnAds", kit::kTopRight, {-58, 23}, {116, 46}, "ui/btn_orange");
    kit::Picture(kit::At(&watch->gameObject(), "video", kit::kCentre, {-36, -3}, {30, 30}), "ui/icon_video");
    kit::Label(kit::At(&watch->gameObject(), "label", kit::kCentre, {14, -3}, {74, 40}), "UNLOCK", 17);
    cell->btnAds = engine::Ref<engine::ui::Button>(watch);
    return root;
}

// The template is static: it is built on the first call and the same object serves later
// registries. If a prefab with this id can already be found, nothing is registered, which prevents
// a duplicate.
void SkillCellView::RegisterTemplate(Content& registry) {
    static engine::SceneObject& tmpl = Content::KeepTemplate(MakeTemplate());
    if (Content::GetPrefab<Item>([](Item& i) { return i.id == ItemID::SKillCellView; })) return;
    registry.Register(tmpl);
}

}  // namespace game
