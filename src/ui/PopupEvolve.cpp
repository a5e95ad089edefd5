/*
 * Drives two screens over the same UserHero record. PopupEvolve previews the current and the next
 * star side by side, and its button either raises the star or tells which level is missing;
 * PopupEvovleDone then opens, starts with the earlier look and swaps in the new one after a short
 * wait. SetData has to give each screen its hero before the evolve button or the reveal can work,
 * because both look the record up again by heroID. Closing the result screen also closes the
 * evolve screen that opened it.
 */
#include "ui/PopupEvolve.h"

#include <algorithm>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/ItemType.h"
#include "core/NumberUtils.h"
#include "game/GameManager.h"
#include "game/UiKit.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/User.h"
#include "ui/HeroStats.h"
#include "ui/PopupManager.h"
#include "ui/PopupNotice.h"
#include "ui/PopupTemplates.h"

namespace game {

using engine::ui::RectTransform;

// ---- one side ----

void EvolveUI::SetData(const UserHero& hero, bool after) {
    // The cap on the after side is lifted but held at the overall maximum: with a step of 5 and a
    // top of 10, a cap of 5 becomes 10 and a cap of 10 stays 10. The bar then goes from 0.5 to 1.
    int32_t maxLevel = std::min(hero.curMaxLevel + (after ? User::MaxLevelUpgrade : 0), User::AllMaxLevel);
    HeroStats stats = HeroStats::Of(hero, after ? 1 : 0, hero.level);
    // Both stat sets use the same level, so the plus figures show only what the evolve itself
    // adds, not a level gain.
    HeroStats before = HeroStats::Of(hero, 0, hero.level);
    float fill = static_cast<float>(maxLevel) / User::AllMaxLevel;
    if (engine::ui::Image* i = progressLevel.Get()) i->SetFillAmount(fill);
    if (engine::ui::Image* i = progressLevelAdd.Get()) i->SetFillAmount(fill);
    if (engine::ui::Text* t = txtLevel.Get()) t->SetText("MAX LEVEL: " + std::to_string(maxLevel));
    if (engine::ui::Text* t = txtDmg.Get()) t->SetText(NumberUtils::ToKMB(stats.dmg));
    if (engine::ui::Text* t = txtHp.Get()) t->SetText(NumberUtils::ToKMB(stats.hp));
    if (engine::ui::Text* t = txtPlusDmg.Get()) t->SetText(after ? HeroStats::Plus(stats.dmg - before.dmg) : "");
    if (engine::ui::Text* t = txtPlusHp.Get()) t->SetText(after ? HeroStats::Plus(stats.hp - before.hp) : "");
}

void EvolveUI::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(progressLevel);
    remap.Remap(progressLevelAdd);
    for (auto* t : {&txtLevel, &txtDmg, &txtPlusDmg, &txtHp, &txtPlusHp}) remap.Remap(*t);
}

// ---- the evolve screen ----

namespace {

// Rebuilds the picture from nothing: the old children of the place are destroyed and the spawn
// record is a local one, so no picture from an earlier hero can be reused. A null place is
// skipped.
void FreshPicture(RectTransform* place, ItemID hero, int skin) {
    if (!place) return;
    place->gameObject().ForEachChild([](engine::SceneObject& child) { engine::Destroy(&child); });
    SpawnedHeros once;
    if (engine::SkeletonGraphic* g = HeroPicture::Show(once, place, hero, skin, AnimID::UI, 0))
        g->transform().SetLocalScale({0.9f, 0.9f, 1});
}

}  // namespace

void PopupEvolve::SetData(ItemID id, const UpgradeRequire& req) {
    heroID = id;
    require = req;
    const UserHero* hero = User::Instance().GetHero(id);
    if (!hero) return;
    int skin = User::SkinIdx(*hero);
    int32_t star = User::Star(*hero);
    FreshPicture(oldHeroTf.Get(), id, skin);
    // One skin and one rank further is the look after the evolve: a hero on skin 1 and star 1 is
    // previewed with skin 2 and star 2.
    FreshPicture(newHeroTf.Get(), id, skin + 1);
    if (engine::ui::Image* i = oldIconRank.Get()) i->SetSprite(HeroStats::RankSprite(star));
    if (engine::ui::Image* i = newIconRank.Get()) i->SetSprite(HeroStats::RankSprite(star + 1));
    if (EvolveUI* ui = oldHero.Get()) ui->SetData(*hero, false);
    if (EvolveUI* ui = newHero.Get()) ui->SetData(*hero, true);
}

void PopupEvolve::OnShow() {
    Popup::OnShow();
    if (engine::ui::Button* b = btnEvolve.Get()) {
        // Evolve switches the button off, so each show has to switch it on again.
        b->SetInteractable(true);
        b->onClick.RemoveAllListeners();
        engine::Ref<PopupEvolve> self(this);
        b->onClick.AddListener([self] {
            if (PopupEvolve* p = self.Get()) p->OnEvolveClick();
        });
        const UserHero* hero = User::Instance().GetHero(heroID);
        // The highlight uses the same test as OnEvolveClick, level at the cap, so a highlighted
        // button is one that evolves instead of opening the notice.
        HeroStats::Highlight(*b, hero && hero->level >= hero->curMaxLevel);
    }
}

void PopupEvolve::OnEvolveClick() {
    AudioAssistant::PlaySound("BtnClick");
    const UserHero* hero = User::Instance().GetHero(heroID);
    if (!hero) return;
    // At level 5 of 5 the evolve goes ahead; at 4 of 5 the notice names level 5 as the one to
    // reach.
    if (hero->level >= hero->curMaxLevel) {
        Evolve();
        return;
    }
    PopupNotice::Show(PopupNotice::UpgradeHero(hero->curMaxLevel));
}

void PopupEvolve::Evolve() {
    // Off before the star goes up, so that a second quick tap cannot raise another one.
    if (engine::ui::Button* b = btnEvolve.Get()) b->SetInteractable(false);
    // The record changes before the result screen opens, and PopupEvovleDone::SetData counts on
    // that: it steps one skin back from the record to find the old look.
    User::Instance().UpStarHero(heroID);
    PopupManager* m = PopupManager::Instance();
    if (!m) return;
    ItemID id = heroID;
    engine::Ref<PopupEvolve> self(this);
    m->OpenPopup<PopupEvovleDone>(PopupID::PopupEvovleDone, [id, self](PopupEvovleDone& done) {
        done.SetData(id, "You evolved for ");
        // When the result screen closes, this one closes as well, as its preview is out of date by
        // then; a popup already gone or hidden is left alone.
        done.onClose.AddListener([self] {
            if (PopupEvolve* p = self.Get(); p && p->isShown()) p->Close();
        });
    });
}

void PopupEvolve::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(oldHeroTf);
    remap.Remap(newHeroTf);
    remap.Remap(oldIconRank);
    remap.Remap(newIconRank);
    remap.Remap(oldHero);
    remap.Remap(newHero);
    remap.Remap(btnEvolve);
}

namespace {

// Builds one half of the comparison at the horizontal offset x, with empty labels that
// EvolveUI::SetData fills later. The helpers store the references on the component through their
// output parameters.
EvolveUI* Side(engine::SceneObject* parent, const char* name, float x) {
    RectTransform* rt = kit::At(parent, name, kit::kTop, {x, 330}, {170, 150});
    kit::Fill(rt, "ui/panel_inner", true);
    EvolveUI* ui = rt->gameObject().AddComponent<EvolveUI>();
    engine::SceneObject* s = &rt->gameObject();
    engine::Ref<engine::ui::Text> dummy;
    HeroStats::ProgressBar(s, "progressLevel", kit::kTop, {0, 26}, {150, 26}, ui->progressLevel, ui->txtLevel);
    // One bar serves both references, so the second fill in SetData writes the same value to the
    // same image.
    ui->progressLevelAdd = ui->progressLevel;
    auto line = [s](const char* label, float y, engine::Ref<engine::ui::Text>& value, engine::Ref<engine::ui::Text>& plus) {
        HeroPicture::PanelText(kit::At(s, label, kit::kTopLeft, {30, y}, {50, 30}), label, 18);
        value = engine::Ref<engine::ui::Text>(kit::Label(kit::At(s, "value", kit::kTopLeft, {92, y}, {70, 30}), "", 22));
        engine::ui::Text* p = kit::Label(kit::At(s, "plus", kit::kTopRight, {-26, y}, {50, 26}), "", 16);
        p->SetColor(engine::Color::FromBytes(120, 230, 90));
        plus = engine::Ref<engine::ui::Text>(p);
    };
    line("ATK", 74, ui->txtDmg, ui->txtPlusDmg);
    line("HP", 114, ui->txtHp, ui->txtPlusHp);
    return ui;
}

}  // namespace

std::unique_ptr<engine::SceneObject> PopupEvolve::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupEvolve& popup = PopupTemplates::NewRoot<PopupEvolve>(PopupID::PopupEvolve, root);
    popup.isPause = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {410, 560}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    HeroPicture::Ribbon(p, "EVOLVE");
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    // The first pass builds the current hero's side at -95 and the second the evolved one's at 95.
    // The stage comes before the hero's place so that the picture stands in front of it.
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -95.0f : 95.0f;
        kit::Fill(kit::At(p, "stage", kit::kTop, {x, 165}, {170, 150}), side == 0 ? "ui/HeroBg_1" : "ui/HeroBg_2", false);
        RectTransform* tf = kit::At(p, side == 0 ? "oldHeroTf" : "newHeroTf", kit::kTop, {x, 225}, {0, 0});
        engine::ui::Image* rank = kit::Picture(kit::At(p, "rank", kit::kTop, {x - 60, 112}, {34, 34}), "ui/rank_1");
        (side == 0 ? popup.oldHeroTf : popup.newHeroTf) = engine::Ref<RectTransform>(tf);
        (side == 0 ? popup.oldIconRank : popup.newIconRank) = engine::Ref<engine::ui::Image>(rank);
    }
    kit::Picture(kit::At(p, "arrow", kit::kTop, {0, 165}, {34, 34}), "ui/arrow");
    popup.oldHero = engine::Ref<EvolveUI>(Side(p, "oldHero", -95));
    popup.newHero = engine::Ref<EvolveUI>(Side(p, "newHero", 95));
    popup.btnEvolve = engine::Ref<engine::ui::Button>(
        kit::TextButton(p, "btnEvolve", kit::kBottom, {0, -52}, {220, 72}, "ui/btn_purple", "EVOLVE", 30));
    return root;
}

// ---- the result ----

void PopupEvovleDone::SetData(ItemID id, const std::string& description) {
    heroID = id;
    const UserHero* hero = User::Instance().GetHero(id);
    if (!hero) return;
    if (GameManager::IsTablet())
        if (RectTransform* o = infoObj.Get()) o->transform().SetLocalScale({1.1f, 1.1f, 1});
    // The record already holds the new skin here. After an evolve to skin 2 the screen opens on
    // skin 1; after an unlock at skin 0 the result of -1 is raised to 0, and the reveal shows the
    // same skin again.
    int skin = std::max(0, User::SkinIdx(*hero) - 1);
    // The old look first; the reveal shows the new one.
    if (engine::SkeletonGraphic* g = HeroPicture::Show(spawnedHeros, heroTf.Get(), id, skin, AnimID::UI, 0))
        g->transform().SetLocalScale(ItemType::IsMeele(id) || ItemType::IsRange(id) ? engine::Vec3{1.4f, 1.4f, 1}
                                                                                   : engine::Vec3{0.4f, 0.4f, 1});
    HeroStats stats = HeroStats::Of(*hero, 0, hero->level);
    int32_t star = User::Star(*hero);
    if (engine::ui::Text* t = txtLevel.Get())
        t->SetText("Level  " + std::to_string(hero->level) + "/" + std::to_string(hero->curMaxLevel));
    if (engine::ui::Image* i = iconRank.Get()) i->SetSprite(HeroStats::RankSprite(star));
    // Stars count from 0 and ranks from 1, so star 0 reads "Rank 1".
    if (engine::ui::Text* t = txtRank.Get()) t->SetText("Rank " + std::to_string(star + 1));
    if (engine::ui::Text* t = txtDmg.Get()) t->SetText(NumberUtils::ToKMB(stats.dmg));
    if (engine::ui::Text* t = txtHP.Get()) t->SetText(NumberUtils::ToKMB(stats.hp));
    // The caller's text has to end in a space, since the hero's name is put straight after it, as
    // in "You evolved for " or "New hero ".
    if (engine::ui::Text* t = txtDescription.Get()) t->SetText(description + stats.name);
}

void PopupEvovleDone::OnShow() {
    Popup::OnShow();
    AudioAssistant::PlaySound("PopupEvovleDone");
    if (engine::ui::Button* b = btnOk.Get()) {
        b->onClick.RemoveAllListeners();
        engine::Ref<PopupEvovleDone> self(this);
        b->onClick.AddListener([self] {
            AudioAssistant::PlaySound("BtnClick");
            if (PopupEvovleDone* p = self.Get()) p->Close();
        });
    }
    StartRoutine(RevealLater());
}

engine::Routine PopupEvovleDone::RevealLater() {
    // Waits in real time, so a game clock held still behind the popup does not hold back the
    // reveal.
    co_await engine::WaitRealSeconds(0.6f);
    ShowNewRank();
}

// Shows the record's current skin through the same spawn record that SetData used, then pops the
// place that holds it. The hero is looked up afresh, since time has passed since SetData.
void PopupEvovleDone::ShowNewRank() {
    const UserHero* hero = User::Instance().GetHero(heroID);
    if (!hero) return;
    // The same picture, in the new skin.
    HeroPicture::Show(spawnedHeros, heroTf.Get(), heroID, User::SkinIdx(*hero), AnimID::UI, 0);
    if (RectTransform* t = heroTf.Get()) HeroStats::Pop(t->transform());
}

void PopupEvovleDone::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(heroTf);
    remap.Remap(infoObj);
    for (auto* t : {&txtLevel, &txtRank, &txtDmg, &txtHP, &txtDescription}) remap.Remap(*t);
    remap.Remap(iconRank);
    remap.Remap(btnOk);
}

std::unique_ptr<engine::SceneObject> PopupEvovleDone::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupEvovleDone& popup = PopupTemplates::NewRoot<PopupEvovleDone>(PopupID::PopupEvovleDone, root);
    popup.isPause = true;
    popup.openSound = "";  // the result plays its own sound
    kit::Backdrop(root.get(), 0.75f);
    RectTransform* panel = kit::Panel(root.get(), "panel", {390, 540}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    HeroPicture::Ribbon(p, "CONGRATULATIONS", 360);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    kit::Fill(kit::At(p, "stage", kit::kTop, {0, 210}, {200, 190}), "ui/HeroBg_3", false);
    popup.heroTf = engine::Ref<RectTransform>(kit::At(p, "heroTf", kit::kTop, {0, 290}, {0, 0}));
    // The texts and the rank icon below hang on infoObj, so the tablet scale set in SetData
    // enlarges them together.
    RectTransform* info = kit::At(p, "infoObj", kit::kTop, {0, 400}, {340, 140});
    popup.infoObj = engine::Ref<RectTransform>(info);
    engine::SceneObject* i = &info->gameObject();
    // Belongs to the info block for its scale, yet the offset of -290 lifts it far above that
    // block, towards the top of the panel.
    popup.txtDescription = engine::Ref<engine::ui::Text>(kit::Label(kit::At(i, "txtDescription", kit::kTop, {0, -290}, {340, 40}), "", 24));
    popup.iconRank = engine::Ref<engine::ui::Image>(kit::Picture(kit::At(i, "iconRank", kit::kTopLeft, {40, 22}, {36, 36}), "ui/rank_1"));
    popup.txtRank = engine::Ref<engine::ui::Text>(HeroPicture::PanelText(kit::At(i, "txtRank", kit::kTopLeft, {110, 22}, {90, 30}), "", 22));
    popup.txtLevel = engine::Ref<engine::ui::Text>(HeroPicture::PanelText(kit::At(i, "txtLevel", kit::kTopRight, {-80, 22}, {150, 30}), "", 22));
    popup.txtDmg = engine::Ref<engine::ui::Text>(kit::Label(kit::At(i, "txtDmg", kit::kTopLeft, {90, 66}, {140, 34}), "", 24));
    popup.txtHP = engine::Ref<engine::ui::Text>(kit::Label(kit::At(i, "txtHP", kit::kTopRight, {-90, 66}, {140, 34}), "", 24));
    HeroPicture::PanelText(kit::At(i, "atk", kit::kTopLeft, {30, 66}, {50, 30}), "ATK", 18);
    HeroPicture::PanelText(kit::At(i, "hp", kit::kTopRight, {-160, 66}, {40, 30}), "HP", 18);
    popup.btnOk = engine::Ref<engine::ui::Button>(
        kit::TextButton(p, "btnOk", kit::kBottom, {0, -52}, {180, 70}, "ui/btn_green", "OK", 30));
    return root;
}

}  // namespace game
