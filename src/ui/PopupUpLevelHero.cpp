/*
 * Shows one hero's level state and lets the player buy the next level or go on to the evolve
 * popup. SetData binds the screen to a hero and subscribes to item and level events; each event
 * runs ShowHero, which redraws from User and CharacterDataManager and ends in SetUpgradeType. That
 * last step stores what the button would do and what it costs, and OnDoUpLevel acts on those
 * stored values when clicked. OnDisable ends the subscriptions, so SetData has to run again before
 * the screen follows changes once more.
 */
#include "ui/PopupUpLevelHero.h"

#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/GameEvent.h"
#include "board/ItemType.h"
#include "core/NumberUtils.h"
#include "game/UiKit.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/render/Sprites.h"
#include "profile/BuyManager.h"
#include "profile/User.h"
#include "ui/HeroStats.h"
#include "ui/PopupEvolve.h"
#include "ui/PopupManager.h"
#include "ui/PopupTemplates.h"
#include "ui/SpriteManager.h"

namespace game {

using engine::ui::RectTransform;

// ---- the milestone row ----

std::string UI_UnlockLevel::Describe(int32_t rowLevel, const AttributeModify& modify, bool reached, engine::Color lock,
                                     engine::Color unlocked) {
    // A Percent change is stored as a fraction: 0.15 becomes 15 and reads "15%". Other changes are
    // rounded to a whole number and shortened by ToKMB. For level 5 the first case gives "Lv5:
    // Increase 15% " and the attribute's name, with the part after the colon inside a colour tag.
    std::string value;
    if (modify.modifyType == ModifyType::Percent)
        value = std::to_string(static_cast<int>(std::lround(modify.value * 100))) + "%";
    else
        value = NumberUtils::ToKMB(static_cast<int64_t>(std::lround(modify.value)));
    return "Lv" + std::to_string(rowLevel) + ": <color=" + ItemType::ToRGBHex(reached ? unlocked : lock) + ">Increase " +
           value + " " + EnumUtil::ToString(modify.attribute) + "</color>";
}

void UI_UnlockLevel::SetData(const CharacterData&, const UpgradeData& unlockData, int32_t heroLevel) {
    // Reaching the exact level counts: a hero at level 5 has the level 5 row lit.
    bool reached = heroLevel >= unlockData.level;
    const UpgradeRequireData* step = unlockData.GetUpLevelRequireData(UpgradeType::Level);
    // Stays null when the level has no Level step or the step changes no attribute. The row then
    // falls back to the star picture and the bare "Lv" text.
    const AttributeModify* modify = step && !step->attributeModifys.empty() ? &step->attributeModifys.front() : nullptr;
    if (engine::ui::Image* i = icon.Get()) {
        engine::SpritePtr sprite = modify ? SpriteManager::Instance().GetSprite(modify->attribute, 0) : nullptr;
        // An attribute without a sprite of its own also gets the star, so the icon doesn't depend
        // on art for each attribute.
        i->SetSprite(sprite ? sprite : engine::Sprites::TryFind("ui/star_filled"));
        i->SetColor(reached ? engine::Color::White() : lockColor);
    }
    if (engine::ui::Text* t = txtLevel.Get())
        t->SetText(modify ? Describe(unlockData.level, *modify, reached, lockColor, unlockedColor)
                          : "Lv" + std::to_string(unlockData.level));
    if (engine::SceneObject* o = objLock.Get()) o->SetActive(!reached);
    if (engine::ui::Image* b = bg.Get()) b->SetColor(reached ? engine::Color(0.85f, 1, 0.8f, 1) : engine::Color::White());
}

void UI_UnlockLevel::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(bg);
    remap.Remap(icon);
    remap.Remap(txtLevel);
    remap.Remap(objLock);
}

// ---- the screen ----

void PopupUpLevelHero::SetData(ItemID heroID) {
    // Has to be set before ShowHero, which looks the hero up by this id, as do the event listeners
    // below.
    showingHero = heroID;
    ShowHero();
    if (engine::ui::Button* b = btnUpLevel.Get()) {
        b->onClick.RemoveAllListeners();
        // The click goes through a Ref and does nothing once the popup is gone. The event
        // listeners below hold a bare this instead, which is why OnDisable must remove them.
        engine::Ref<PopupUpLevelHero> self(this);
        b->onClick.AddListener([self] {
            if (PopupUpLevelHero* p = self.Get()) p->OnDoUpLevel();
        });
    }
    // Removing first keeps one listener for each event when SetData is called again for another
    // hero. The key "uplevel" must be the same here and in OnDisable.
    GameEvent::OnItemChanged.RemoveListener(this, "uplevel");
    GameEvent::OnItemChanged.AddListener(this, "uplevel", [this](ItemID, int) { ShowHero(); });
    GameEvent::OnUpLevelHero.RemoveListener(this, "uplevel");
    GameEvent::OnUpLevelHero.AddListener(this, "uplevel", [this](ItemID) { ShowHero(); });
}

// The events are global and outlast this screen. Without the removal a closed popup would go on
// redrawing, or be called after its destruction.
void PopupUpLevelHero::OnDisable() {
    Popup::OnDisable();
    GameEvent::OnItemChanged.RemoveListener(this, "uplevel");
    GameEvent::OnUpLevelHero.RemoveListener(this, "uplevel");
}

// Redraws the whole screen from current data and can be called at any time. If the player has no
// such hero or the hero has no definition, it returns early and leaves what was drawn before.
void PopupUpLevelHero::ShowHero() {
    const UserHero* hero = User::Instance().GetHero(showingHero);
    const CharacterData* def = CharacterDataManager::Instance().Find(showingHero);
    if (!hero || !def) return;
    HeroStats now = HeroStats::Of(*hero, 0, hero->level);
    std::optional<HeroStats> next;
    // There is a next level to compare with only below the present cap. At level 4 of 5 the plus
    // texts show the gain of level 5; at 5 of 5 next stays empty and both plus texts are cleared.
    if (hero->curMaxLevel >= hero->level + 1) next = HeroStats::Of(*hero, 0, hero->level + 1);
    int32_t star = User::Star(*hero);
    if (engine::SkeletonGraphic* g =
            HeroPicture::Show(spawnedHeros, heroTf.Get(), showingHero, User::SkinIdx(*hero), AnimID::UI, 10))
        g->transform().SetLocalScale({1.2f, 1.2f, 1});
    if (engine::ui::Text* t = txtName.Get()) t->SetText(now.name);
    if (engine::ui::Text* t = txtProgressLevel.Get())
        t->SetText(std::to_string(hero->level) + "/" + std::to_string(hero->curMaxLevel));
    // The cast comes before the division, so level 3 of 5 fills 0.6 of the bar instead of rounding
    // down to 0. A cap of zero gives an empty bar without dividing.
    if (engine::ui::Image* i = progressLevel.Get())
        i->SetFillAmount(hero->curMaxLevel > 0 ? static_cast<float>(hero->level) / hero->curMaxLevel : 0);
    if (engine::ui::Text* t = txtDmg.Get()) t->SetText(NumberUtils::ToKMB(now.dmg));
    if (engine::ui::Text* t = txtPlusDmg.Get()) t->SetText(next ? HeroStats::Plus(next->dmg - now.dmg) : "");
    if (engine::ui::Text* t = txtHP.Get()) t->SetText(NumberUtils::ToKMB(now.hp));
    if (engine::ui::Text* t = txtPlusHP.Get()) t->SetText(next ? HeroStats::Plus(next->hp - now.hp) : "");
    if (engine::ui::Image* i = iconRank.Get()) i->SetSprite(HeroStats::RankSprite(star));
    if (engine::ui::Image* i = bg.Get()) i->SetSprite(SpriteManager::Instance().GetSprite(ItemID::HeroBg, star));
    if (engine::ui::Image* i = khung.Get()) i->SetSprite(SpriteManager::Instance().GetSprite(ItemID::HeroKhung, star));
    for (size_t i = 0; i < unlockLevels.size(); ++i) {
        UI_UnlockLevel* row = unlockLevels[i].Get();
        if (!row) continue;
        // Row i stands for level 5 * (i + 1), and a hero has one row more than soLanEvovle. With a
        // value of 1, rows 0 and 1 look up levels 5 and 10 and the rest are hidden. A level
        // without upgrade data hides its row too.
        const UpgradeData* data = static_cast<int32_t>(i) <= def->soLanEvovle
                                      ? def->GetUpgradeData(5 * (static_cast<int32_t>(i) + 1))
                                      : nullptr;
        row->gameObject().SetActive(data != nullptr);
        if (data) row->SetData(*def, *data, hero->level);
    }
    // Runs on each redraw so that the stored price and upgrade type match the level now shown;
    // OnDoUpLevel reads them without working them out again.
    SetUpgradeType();
}

// Works out what the button offers and keeps it in upgradeType, goldRequire, upLevelRequire and
// evolveRequire. The old requirements are reset first, so nothing from the previous level or hero
// survives into the next click.
void PopupUpLevelHero::SetUpgradeType() {
    User& user = User::Instance();
    const UserHero* hero = user.GetHero(showingHero);
    const CharacterData* def = CharacterDataManager::Instance().Find(showingHero);
    if (!hero || !def) return;
    upgradeType = User::GetUpgradeType(*hero);
    bool can = user.CanUpLevel(*hero);
    if (engine::ui::Button* b = btnUpLevel.Get()) {
        b->gameObject().SetActive(hero->level < 10 && upgradeType != UpgradeType::None);
        HeroStats::Highlight(*b, can);
    }
    evolveRequire.reset();
    // Evolving is looked up by the level cap, while the Level step below is looked up by the level
    // being bought. A hero at level 3 of 5 asks for Evolve at 5 and for Level at 4.
    if (hero->unlocked) evolveRequire = def->GetUpgradeRequire(hero->curMaxLevel, UpgradeType::Evolve);
    goldRequire = 0;
    upLevelRequire.reset();
    if (upgradeType == UpgradeType::Level) {
        upLevelRequire = def->GetUpgradeRequire(hero->level + 1, UpgradeType::Level);
        // A step that doesn't ask for gold leaves the price at 0, and the price text is then
        // hidden below.
        const int32_t* g = upLevelRequire ? upLevelRequire->Find(ItemID::Gold) : nullptr;
        goldRequire = g ? *g : 0;
    }
    if (engine::ui::Text* t = txtGold.Get()) {
        t->SetText(upgradeType == UpgradeType::Evolve ? "EVOLVE" : NumberUtils::ToKMB(goldRequire));
        // The coin is a sibling of txtGold under the button, not its child, so hiding the text
        // would not hide it. It is found by name through the parent and switched off while the
        // button reads "EVOLVE".
        if (engine::SceneObject* coin = t->gameObject().transform().parent()->Find("coin") ? &t->gameObject().transform().parent()->Find("coin")->gameObject() : nullptr)
            coin->SetActive(upgradeType != UpgradeType::Evolve);
        t->gameObject().SetActive(goldRequire > 0 || upgradeType == UpgradeType::Evolve);
    }
    for (auto* r : {&dmgBG, &hpBG})
        if (engine::ui::Image* i = r->Get()) i->SetColor(can ? engine::Color(1, 0.95f, 0.7f, 1) : engine::Color::White());
}

void PopupUpLevelHero::OnDoUpLevel() {
    AudioAssistant::PlaySound("BtnClick");
    if (upgradeType == UpgradeType::Level) {
        // The answer may come after the popup has closed, so the callback holds a Ref and asks it
        // again instead of keeping this.
        engine::Ref<PopupUpLevelHero> self(this);
        BuyManager::Instance().Buy({ItemValueFloat{ItemID::Gold, static_cast<float>(goldRequire)}}, nullptr,
                                   [self](bool ok) {
                                       PopupUpLevelHero* p = self.Get();
                                       // Nothing is raised if the purchase failed, the popup is
                                       // gone, or a redraw in the meantime has changed the offer
                                       // to something other than a level.
                                       if (!ok || !p || p->upgradeType != UpgradeType::Level) return;
                                       AudioAssistant::PlaySound("UpgradeHero");
                                       p->ShowFxUpgrade();
                                       // The screen isn't redrawn here; that is left to the
                                       // listeners set in SetData.
                                       User::Instance().UpLevelHero(p->showingHero);
                                   },
                                   AdLocation::GoldUpLevelHero);
    } else if (upgradeType == UpgradeType::Evolve && evolveRequire) {
        AudioAssistant::PlaySound("BtnClick");
        // Both are copied into the lambda. A redraw resets evolveRequire, so a reference to it
        // could be left without a value when the new popup is set up.
        ItemID hero = showingHero;
        UpgradeRequire require = *evolveRequire;
        if (PopupManager* m = PopupManager::Instance())
            m->OpenPopup<PopupEvolve>(PopupID::PopupEvolve, [hero, require](PopupEvolve& p) { p.SetData(hero, require); });
    }
}

void PopupUpLevelHero::ShowFxUpgrade() {
    if (RectTransform* t = heroTf.Get()) HeroStats::Pop(t->transform());
}

void PopupUpLevelHero::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    // The lists hold pointers because a list of the refs themselves would hold copies, and the
    // remapping would then miss the members. A new text or image ref must be added to one of them.
    for (auto* t : {&txtName, &txtProgressLevel, &txtDmg, &txtPlusDmg, &txtHP, &txtPlusHP, &txtGold}) remap.Remap(*t);
    for (auto* i : {&progressLevel, &dmgBG, &hpBG, &iconRank, &bg, &khung}) remap.Remap(*i);
    remap.Remap(heroTf);
    remap.Remap(btnUpLevel);
    remap.Remap(unlockLevels);
}

// Builds the layout and stores a ref to each part ShowHero and SetUpgradeType write to. Names,
// figures and pictures set here are replaced on the first redraw.
std::unique_ptr<engine::SceneObject> PopupUpLevelHero::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupUpLevelHero& popup = PopupTemplates::NewRoot<PopupUpLevelHero>(PopupID::PopupUpLevelHero, root);
    popup.isPause = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {410, 690}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    popup.txtName = engine::Ref<engine::ui::Text>(HeroPicture::Ribbon(p, ""));
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    RectTransform* frame = kit::At(p, "frame", kit::kTopLeft, {100, 170}, {150, 180});
    popup.bg = engine::Ref<engine::ui::Image>(kit::Fill(frame, "ui/HeroBg_1", false));
    popup.heroTf = engine::Ref<RectTransform>(kit::At(&frame->gameObject(), "heroTf", kit::kCentre, {0, 60}, {0, 0}));
    popup.khung = engine::Ref<engine::ui::Image>(kit::Fill(kit::At(&frame->gameObject(), "khung", kit::kCentre, {0, 0}, {150, 180}), "ui/HeroKhung_1", false));
    popup.iconRank = engine::Ref<engine::ui::Image>(kit::Picture(kit::At(&frame->gameObject(), "iconRank", kit::kTopLeft, {20, 20}, {34, 34}), "ui/rank_1"));
    // StatRow takes the three refs of a row and sets them; they are assigned nowhere else in this
    // function.
    HeroStats::StatRow(p, "dmg", {-110, 108}, "ATK", popup.dmgBG, popup.txtDmg, popup.txtPlusDmg);
    HeroStats::StatRow(p, "hp", {-110, 156}, "HP", popup.hpBG, popup.txtHP, popup.txtPlusHP);
    HeroStats::ProgressBar(p, "progressLevel", kit::kTopRight, {-110, 204}, {176, 28}, popup.progressLevel, popup.txtProgressLevel);
    HeroPicture::PanelText(kit::At(p, "txtMilestones", kit::kTop, {0, 290}, {360, 30}), "Level rewards", 22);
    // Rows are 46 high and placed 52 apart, which leaves a gap of 6: row 0 sits at 334 and row 4
    // at 542. ShowHero walks unlockLevels in this order and derives the level from the index, so
    // the order must be kept.
    for (int i = 0; i < kRows; ++i) {
        RectTransform* rowRt = kit::At(p, "unlockLevel" + std::to_string(i), kit::kTop, {0, 334.0f + 52 * i}, {360, 46});
        UI_UnlockLevel* row = rowRt->gameObject().AddComponent<UI_UnlockLevel>();
        row->bg = engine::Ref<engine::ui::Image>(kit::Fill(rowRt, "ui/panel_inner", true));
        row->icon = engine::Ref<engine::ui::Image>(kit::Picture(kit::At(&rowRt->gameObject(), "icon", {0, 0.5f}, {28, 0}, {30, 30}), "ui/star_filled"));
        engine::ui::Text* t = HeroPicture::PanelText(kit::At(&rowRt->gameObject(), "txtLevel", {0, 0.5f}, {190, 0}, {280, 34}), "", 19);
        t->alignH = engine::TextAlignH::Left;
        row->txtLevel = engine::Ref<engine::ui::Text>(t);
        RectTransform* lock = kit::At(&rowRt->gameObject(), "objLock", {1, 0.5f}, {-24, 0}, {24, 24});
        kit::Picture(lock, "ui/lock");
        row->objLock = engine::Ref<engine::SceneObject>(&lock->gameObject());
        popup.unlockLevels.emplace_back(row);
    }
    engine::ui::Button* up = kit::MakeButton(p, "btnUpLevel", kit::kBottom, {0, -50}, {220, 70}, "ui/btn_green");
    // SetUpgradeType finds this picture by the name "coin" under the parent of txtGold, so both
    // must stay direct children of the button.
    kit::Picture(kit::At(&up->gameObject(), "coin", {0, 0.5f}, {40, -3}, {36, 36}), "ui/coin");
    popup.txtGold = engine::Ref<engine::ui::Text>(kit::Label(kit::At(&up->gameObject(), "txtGold", kit::kCentre, {16, -4}, {150, 50}), "", 28));
    popup.btnUpLevel = engine::Ref<engine::ui::Button>(up);
    return root;
}

}  // namespace game
