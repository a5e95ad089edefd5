/*
 * Runs the hero roster: a card for the hero being viewed above a scrolling grid of cells, one per
 * hero in merge order. A tapped cell calls back into the popup, ShowHero fills the card and raises
 * OnChangeShowingHero, and the cells answer that event by moving their viewing mark. Changes to
 * the player's record arrive as GameEvent calls, which both the cells (key "cell") and the popup
 * (key "roster") follow. SetUpgradeType works out the card's buttons, prices and evolve progress,
 * and the upgrade and evolve handlers act on what it last stored.
 */
#include "ui/PopupHero.h"

#include <algorithm>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/GameEvent.h"
#include "board/ItemType.h"
#include "core/Content.h"
#include "core/NumberUtils.h"
#include "game/GameManager.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "profile/BuyManager.h"
#include "profile/User.h"
#include "ui/HeroStats.h"
#include "ui/PopupEvolve.h"
#include "ui/PopupManager.h"
#include "ui/PopupTemplates.h"
#include "ui/PopupUpLevelHero.h"
#include "ui/SpriteManager.h"
#include "ui/ListCell.h"

namespace game {

using engine::ui::RectTransform;

// ---- the skill box ----

void UI_SkillInfo::SetData(const std::string& sprite, const std::string& id, const std::string& name, bool unlocked) {
    if (engine::ui::Image* i = icon.Get()) {
        i->SetSprite(engine::Sprites::TryFind(sprite));
        i->SetColor(unlocked ? engine::Color::White() : lockColor);
    }
    if (engine::ui::Text* t = txtID.Get()) t->SetText(id);
    if (engine::ui::Text* t = txtName.Get()) t->SetText(name);
    if (engine::SceneObject* o = objLock.Get()) o->SetActive(!unlocked);
}

void UI_SkillInfo::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(icon);
    remap.Remap(txtID);
    remap.Remap(txtName);
    remap.Remap(objLock);
}

// ---- the cell ----

void UI_HeroCell::SetData(ItemID hero, std::function<void(ItemID)> onSelected, bool lock, bool usingMark,
                          bool upgrade, int32_t n, int) {
    // Can be called again on a pooled cell, so every listener below is removed before it is added;
    // without that one tap or one event would run twice.
    heroID = hero;
    OnSelected = std::move(onSelected);
    showLock = lock;
    showUsing = usingMark;
    showUpgrade = upgrade;
    count = n;
    if (engine::ui::Button* b = btnSelect.Get()) {
        b->onClick.RemoveAllListeners();
        engine::Ref<UI_HeroCell> self(this);
        if (OnSelected)
            b->onClick.AddListener([self] {
                UI_HeroCell* c = self.Get();
                if (!c || !c->OnSelected) return;
                AudioAssistant::PlaySound("BtnSelect");
                c->OnSelected(c->heroID);
            });
    }
    // BuildCells passes -1, so roster cells show no badge; a count of 0 hides it too.
    if (engine::SceneObject* o = objCount.Get()) o->SetActive(count > 0);
    if (engine::ui::Text* t = txtCount.Get()) t->SetText(count > 0 ? NumberUtils::ToKMB(count) : "");
    // The picture: the hero in its interface pose, on real time.
    const UserHero* record = User::Instance().GetHero(heroID);
    int skin = record ? User::SkinIdx(*record) : 0;
    if (engine::SkeletonGraphic* g = HeroPicture::Show(spawnedHeros, iconHero.Get(), heroID, skin, AnimID::Idle, 0))
        g->transform().SetLocalScale({0.55f, 0.55f, 1});
    Refresh();
    GameEvent::OnUpStarHero.RemoveListener(this, "cell");
    GameEvent::OnUpStarHero.AddListener(this, "cell", [this](ItemID id) {
        if (id == heroID) Refresh();
    });
    GameEvent::OnChangeShowingHero.RemoveListener(this, "cell");
    GameEvent::OnChangeShowingHero.AddListener(this, "cell", [this](ItemID id) { OnShowingHeroChanged(id); });
    GameEvent::OnUnlockHero.RemoveListener(this, "cell");
    GameEvent::OnUnlockHero.AddListener(this, "cell", [this](ItemID id) {
        if (id == heroID) Refresh();
    });
    GameEvent::OnUpLevelHero.RemoveListener(this, "cell");
    GameEvent::OnUpLevelHero.AddListener(this, "cell", [this](ItemID id) {
        if (id == heroID) Refresh();
    });
    // Not filtered by item, since the one that changed may be what an upgrade of this hero was
    // waiting for.
    GameEvent::OnItemChanged.RemoveListener(this, "cell");
    GameEvent::OnItemChanged.AddListener(this, "cell", [this](ItemID, int) { Refresh(); });
}

// Redraws what follows from the player's record, and the event listeners call it after each
// change. A hero without a record counts as star 0 and as locked.
void UI_HeroCell::Refresh() {
    const User& user = User::Instance();
    const UserHero* hero = user.GetHero(heroID);
    int32_t star = hero ? User::Star(*hero) : 0;
    // Star 0 lights one star and star 4 all five; from star 5 on the row is hidden altogether.
    for (size_t i = 0; i < iconStar.size(); ++i)
        if (engine::ui::Image* s = iconStar[i].Get()) s->gameObject().SetActive(star <= 4 && static_cast<int32_t>(i) <= star);
    // The dot needs a record, a level of at most 8, the cell's showUpgrade flag, and a level-up or
    // an evolve that the user can carry out now.
    bool upgrade = hero && hero->level + 1 <= 9 && showUpgrade && (user.CanUpLevel(*hero) || user.CanEvolve(*hero));
    if (engine::SceneObject* o = objUpgrade.Get()) o->SetActive(upgrade);
    if (engine::SceneObject* o = objLock.Get()) o->SetActive(showLock && (!hero || !hero->unlocked));
    if (engine::ui::Image* i = bg.Get()) i->SetSprite(SpriteManager::Instance().GetSprite(ItemID::HeroBg, star));
    if (engine::ui::Image* i = khung.Get()) i->SetSprite(SpriteManager::Instance().GetSprite(ItemID::HeroKhung, star));
    if (engine::ui::Text* t = txtLevel.Get()) t->SetText(hero && hero->unlocked ? "Lv " + std::to_string(hero->level) : "");
}

// Each listening cell compares the id with its own, so the mark leaves the old cell without anyone
// having to remember which one it was.
void UI_HeroCell::OnShowingHeroChanged(ItemID shown) {
    if (engine::SceneObject* o = objViewing.Get()) o->SetActive(shown == heroID);
}

// The listeners hold a bare this, so they must be gone before the cell goes back to the pool.
// Nothing here adds them again on enabling: a cell that is switched back on needs SetData.
void UI_HeroCell::OnDisable() {
    for (Event<ItemID>* e : {&GameEvent::OnUpStarHero, &GameEvent::OnChangeShowingHero, &GameEvent::OnUnlockHero,
                             &GameEvent::OnUpLevelHero})
        e->RemoveListener(this, "cell");
    GameEvent::OnItemChanged.RemoveListener(this, "cell");
}

void UI_HeroCell::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(btnSelect);
    remap.Remap(iconHero);
    remap.Remap(iconStar);
    remap.Remap(objLock);
    remap.Remap(objViewing);
    remap.Remap(objUpgrade);
    remap.Remap(objCount);
    remap.Remap(bg);
    remap.Remap(khung);
    remap.Remap(txtCount);
    remap.Remap(txtLevel);
}

// Builds the cell once, on the first call, and returns the same object from then on.
// Content::KeepTemplate takes over the detached root, which is why the static can be a plain
// reference.
engine::SceneObject& UI_HeroCell::Template() {
    static engine::SceneObject& made = []() -> engine::SceneObject& {
        auto root = engine::SceneObject::CreateDetached("UI_HeroCell");
        auto* rt = root->AddComponent<RectTransform>();
        rt->SetSizeDelta(kSize);
        UI_HeroCell* cell = root->AddComponent<UI_HeroCell>();
        // Has to match the id that BuildCells asks for.
        cell->id = ItemID::UI_HeroCell;
        engine::SceneObject* r = root.get();
        // The order of creation is the drawing order: bg, hero, khung, then stars, level, lock and
        // marks, with the tap area last.
        RectTransform* bgRt = kit::At(r, "bg", kit::kCentre, {0, 0}, kSize);
        cell->bg = engine::Ref<engine::ui::Image>(kit::Fill(bgRt, "ui/HeroBg_1", false));
        RectTransform* heroRt = kit::At(r, "iconHero", kit::kCentre, {0, 34}, {0, 0});
        cell->iconHero = engine::Ref<RectTransform>(heroRt);
        RectTransform* khungRt = kit::At(r, "khung", kit::kCentre, {0, 0}, kSize);
        cell->khung = engine::Ref<engine::ui::Image>(kit::Fill(khungRt, "ui/HeroKhung_1", false));
        // Five stars 16 apart, at -32, -16, 0, 16 and 32, so the row is centred.
        for (int i = 0; i < 5; ++i) {
            engine::ui::Image* star =
                kit::Picture(kit::At(r, "star" + std::to_string(i), kit::kBottom, {-32.0f + 16 * i, -14}, {16, 16}),
                             "ui/star_filled");
            cell->iconStar.emplace_back(star);
        }
        cell->txtLevel = engine::Ref<engine::ui::Text>(kit::Label(kit::At(r, "txtLevel", kit::kTop, {0, 16}, {86, 26}), "", 18));
        RectTransform* lock = kit::At(r, "objLock", kit::kCentre, {0, 0}, kSize);
        kit::Fill(lock, "shapes/square", false)->SetColor(engine::Color(0.05f, 0.04f, 0.1f, 0.5f));
        kit::Picture(kit::At(&lock->gameObject(), "icon", kit::kCentre, {0, 0}, {40, 40}), "ui/lock");
        cell->objLock = engine::Ref<engine::SceneObject>(&lock->gameObject());
        RectTransform* viewing = kit::At(r, "objViewing", kit::kCentre, {0, 0}, kSize + engine::Vec2{8, 8});
        kit::Fill(viewing, "ui/HeroKhung_5", false)->SetColor(engine::Color(1, 0.9f, 0.3f, 1));
        // Off until OnShowingHeroChanged finds this cell's hero on the card.
        viewing->gameObject().SetActive(false);
        cell->objViewing = engine::Ref<engine::SceneObject>(&viewing->gameObject());
        RectTransform* up = kit::At(r, "objUpgrade", kit::kTopRight, {-10, 10}, {22, 22});
        kit::Picture(up, "ui/notice_dot");
        cell->objUpgrade = engine::Ref<engine::SceneObject>(&up->gameObject());
        RectTransform* countRt = kit::At(r, "objCount", kit::kBottomRight, {-18, -30}, {34, 24});
        cell->txtCount = engine::Ref<engine::ui::Text>(kit::Label(countRt, "", 18));
        cell->objCount = engine::Ref<engine::SceneObject>(&countRt->gameObject());
        // The whole cell is its button (a clear picture on top takes the taps).
        RectTransform* hit = kit::At(r, "btnSelect", kit::kCentre, {0, 0}, kSize);
        // Alpha 0 keeps the picture invisible while it still serves as the touch area, for which
        // raycastTarget has to be on.
        kit::Fill(hit, "shapes/square", false)->SetColor(engine::Color(1, 1, 1, 0));
        hit->gameObject().GetComponent<engine::ui::Image>()->raycastTarget = true;
        cell->btnSelect = engine::Ref<engine::ui::Button>(hit->gameObject().AddComponent<engine::ui::Button>());
        return Content::KeepTemplate(std::move(root));
    }();
    return made;
}

// Has to run before the roster opens, because BuildCells stops at the first cell it cannot get.
void UI_HeroCell::Register(Content& registry) { registry.Register(Template()); }

// ---- the roster ----

void PopupHero::OnShow() {
    Popup::OnShow();
    // The cells come before ShowHero, as they must be listening when it raises
    // OnChangeShowingHero; the other way round no cell would be marked.
    BuildCells();
    const User& user = User::Instance();
    showingHero = ItemID::None;
    ShowHero(user.UsingHero());
    // The tall roster fits a tablet's wider, shorter canvas at 80 %.
    if (RectTransform* r = rootObj.Get()) {
        float k = GameManager::IsTablet() ? 0.8f : 1.0f;
        r->transform().SetLocalScale({k, k, 1});
    }
    engine::Ref<PopupHero> self(this);
    // Ties a button to one of the popup's methods, dropping what an earlier show had tied to it.
    auto bind = [self](engine::Ref<engine::ui::Button>& ref, void (PopupHero::*f)()) {
        if (engine::ui::Button* b = ref.Get()) {
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([self, f] {
                if (PopupHero* p = self.Get()) (p->*f)();
            });
        }
    };
    bind(btnEvolve, &PopupHero::OnEvolve);
    bind(btnUpLevel, &PopupHero::OnUpgrade);
    bind(btnSelect, &PopupHero::OnSelectHero);
}

// The listeners hold a bare this, so they live only while the popup is enabled: OnDisable removes
// the same list, and an event added here must be removed there too.
void PopupHero::OnEnable() {
    Popup::OnEnable();
    GameEvent::OnUnlockHero.RemoveListener(this, "roster");
    GameEvent::OnUnlockHero.AddListener(this, "roster", [this](ItemID id) {
        // A newly unlocked melee or range hero takes over the card; for any other unlock the hero
        // in view is drawn again.
        if (ItemType::IsMeele(id) || ItemType::IsRange(id)) {
            showingHero = ItemID::None;
            ShowHero(id);
        } else {
            // Copied before showingHero is cleared, or there would be nothing left to show.
            ItemID again = showingHero;
            showingHero = ItemID::None;
            ShowHero(again);
        }
    });
    for (Event<ItemID>* e : {&GameEvent::OnUpLevelHero, &GameEvent::OnUpStarHero}) {
        e->RemoveListener(this, "roster");
        e->AddListener(this, "roster", [this](ItemID id) {
            // A change to a hero that is not on the card needs no work here; its own cell
            // refreshes itself.
            if (id != showingHero) return;
            showingHero = ItemID::None;
            ShowHero(id);
        });
    }
    GameEvent::OnChangeUsingHero.RemoveListener(this, "roster");
    GameEvent::OnChangeUsingHero.AddListener(this, "roster", [this](ItemID id) {
        // Another hero put to use comes onto the card; if it is there already, only the use button
        // and the "IN USE" mark have to swap, so the picture is left alone.
        if (id != showingHero) ShowHero(id);
        else SetUpgradeType();
    });
    GameEvent::OnItemChanged.RemoveListener(this, "roster");
    GameEvent::OnItemChanged.AddListener(this, "roster", [this](ItemID, int) { SetUpgradeType(); });
    GameEvent::OnEvolveChanged.RemoveListener(this, "roster");
    GameEvent::OnEvolveChanged.AddListener(this, "roster", [this](int, int) { SetUpgradeType(); });
}

void PopupHero::OnDisable() {
    Popup::OnDisable();
    for (Event<ItemID>* e :
         {&GameEvent::OnUnlockHero, &GameEvent::OnUpLevelHero, &GameEvent::OnUpStarHero, &GameEvent::OnChangeUsingHero})
        e->RemoveListener(this, "roster");
    GameEvent::OnItemChanged.RemoveListener(this, "roster");
    GameEvent::OnEvolveChanged.RemoveListener(this, "roster");
}

void PopupHero::BuildCells() {
    // Only cells still registered are killed; one that has already left must not be killed a
    // second time.
    for (auto& ref : showingHeroCells)
        if (UI_HeroCell* c = ref.Get(); c && c->isRegistered()) c->Kill();
    showingHeroCells.clear();
    RectTransform* parent = cellParent.Get();
    if (!parent) return;
    engine::Ref<PopupHero> self(this);
    for (const CharacterData* d : CharacterDataManager::Instance().meelesMergerOrder) {
        if (!d) continue;
        auto* cell = EmitListCell<UI_HeroCell>(ItemID::UI_HeroCell, parent, "The hero roster");
        if (!cell) break;  // no template: every other cell would fail the same way
        cell->SetData(d->id, [self](ItemID id) {
            if (PopupHero* p = self.Get()) p->OnChangeShowingHero(id);
        }, true, true, true, -1, 0);
        showingHeroCells.emplace_back(cell);
    }
    // First the grid places the cells, then the fitter sizes the content to them; the scroll range
    // comes from that size.
    if (auto* grid = parent->gameObject().GetComponent<engine::ui::GridLayoutGroup>()) grid->Rebuild();
    if (auto* fit = parent->gameObject().GetComponent<engine::ui::ContentSizeFitter>()) fit->Fit();
}

// A tap on the hero already in view is ignored, so its picture and the event do not start over.
void PopupHero::OnChangeShowingHero(ItemID heroID) {
    if (heroID != showingHero) ShowHero(heroID);
}

// Fills the whole card for one hero without testing whether it is already shown: that is left to
// the callers, and the event handlers use it to force a redraw. SetUpgradeType finishes the card.
void PopupHero::ShowHero(ItemID heroID) {
    User& user = User::Instance();
    const UserHero* hero = user.GetHero(heroID);
    // Without a record the card keeps its former contents and no event is raised.
    if (!hero) {
        engine::Log::Error("The hero roster has no record of ", EnumUtil::ToString(heroID));
        return;
    }
    HeroStats now = HeroStats::Of(*hero, 0, hero->level);
    heroData = CharacterDataManager::Instance().Find(heroID);
    std::optional<HeroStats> next;
    // At level 4 with a cap of 5 the plus texts show the gain of level 5; at 5 of 5 there is no
    // next level and they stay empty.
    if (hero->curMaxLevel >= hero->level + 1) next = HeroStats::Of(*hero, 0, hero->level + 1);
    // Set before the event goes out, so a listener that reads showingHero finds the new hero;
    // SetUpgradeType below reads it as well.
    showingHero = heroID;
    GameEvent::OnChangeShowingHero.Invoke(heroID);
    int32_t star = User::Star(*hero);
    if (engine::SkeletonGraphic* g =
            HeroPicture::Show(spawnedHeros, heroTf.Get(), heroID, User::SkinIdx(*hero), AnimID::UI, 10))
        g->transform().SetLocalScale({1.5f, 1.5f, 1});
    if (engine::ui::Image* i = iconRank.Get()) i->SetSprite(HeroStats::RankSprite(star));
    if (engine::ui::Text* t = txtName.Get()) t->SetText(now.name);
    if (engine::ui::Text* t = txtDmg.Get()) t->SetText(NumberUtils::ToKMB(now.dmg));
    if (engine::ui::Text* t = txtPlusDmg.Get()) t->SetText(next ? HeroStats::Plus(next->dmg - now.dmg) : "");
    if (engine::ui::Text* t = txtHP.Get()) t->SetText(NumberUtils::ToKMB(now.hp));
    if (engine::ui::Text* t = txtPlusHP.Get()) t->SetText(next ? HeroStats::Plus(next->hp - now.hp) : "");
    if (engine::ui::Text* t = txtProgressLevel.Get())
        t->SetText(std::to_string(hero->level) + "/" + std::to_string(hero->curMaxLevel));
    // Level 3 under a cap of 5 fills 0.6 of the bar; a cap of 0 gives an empty bar instead of a
    // division by zero.
    if (engine::ui::Image* i = progressLevel.Get())
        i->SetFillAmount(hero->curMaxLevel > 0 ? static_cast<float>(hero->level) / hero->curMaxLevel : 0);
    // A hero with no skill, or a skill without icon or name, falls back to the star sprite and the
    // hero's own name.
    if (UI_SkillInfo* box = mainSkill.Get()) {
        const AnimData* skill = HeroStats::FirstSkill(heroID);
        box->SetData(skill && !skill->icon.empty() ? skill->icon.front() : "ui/star_filled",
                     "Ative Skill", skill && !skill->name.empty() ? skill->name : now.name, true);
    }
    SetUpgradeType();
}

// Works out what the player can do with the shown hero and stores it for OnUpgrade and OnEvolve.
// It runs at the end of ShowHero and again on item, evolve and use changes, so it starts each
// stored requirement from empty; a value left from the last hero would set the wrong price.
void PopupHero::SetUpgradeType() {
    User& user = User::Instance();
    const UserHero* hero = user.GetHero(showingHero);
    if (!hero) return;
    const CharacterData* def = CharacterDataManager::Instance().Get(showingHero);
    upgradeType = User::GetUpgradeType(*hero);
    if (engine::ui::Button* b = btnUpLevel.Get()) {
        b->gameObject().SetActive(upgradeType == UpgradeType::Level || upgradeType == UpgradeType::Evolve ||
                                  upgradeType == UpgradeType::Unlock);
        b->SetInteractable(upgradeType != UpgradeType::Unlock || true);
        HeroStats::Highlight(*b, user.CanUpLevel(*hero));
    }
    evolveRequire.reset();
    // Only an unlocked hero can have an evolve requirement, and it is looked up by the current
    // cap, not by the level.
    if (hero->unlocked && def) evolveRequire = def->GetUpgradeRequire(hero->curMaxLevel, UpgradeType::Evolve);
    // The amount listed under Ads decides whether the evolve row is shown; what fills it is the
    // player's count of the item with the hero's own id.
    const int32_t* ads = evolveRequire ? evolveRequire->Find(ItemID::Ads) : nullptr;
    evolveLevelRequire = ads ? *ads : 0;
    bool showEvolve = evolveLevelRequire > 0;
    int32_t have = user.Item(showingHero);
    if (engine::SceneObject* o = evolveGroup.Get()) o->SetActive(showEvolve);
    // Owning 2 of 4 fills half the bar and reads "2/4"; owning 6 of 4 reads "6/4", but the fill
    // stops at 1. Inside this block the divisor is above zero.
    if (showEvolve) {
        if (engine::ui::Image* i = evolveProgress.Get())
            i->SetFillAmount(std::min(1.0f, static_cast<float>(have) / evolveLevelRequire));
        if (engine::ui::Text* t = txtEvolve.Get())
            t->SetText(std::to_string(have) + "/" + std::to_string(evolveLevelRequire));
    }
    if (engine::ui::Button* b = btnEvolve.Get()) {
        b->gameObject().SetActive(showEvolve);
        HeroStats::Highlight(*b, user.CanEvolve(*hero));
    }
    goldRequire = 0;
    upLevelRequire.reset();
    unlockRequire.reset();
    if (def && upgradeType == UpgradeType::Level) {
        // The price of a level is filed under the level to be reached: at level 3 the entry for 4
        // is read. An unlock uses the entry for level 1.
        upLevelRequire = def->GetUpgradeRequire(hero->level + 1, UpgradeType::Level);
        const int32_t* g = upLevelRequire ? upLevelRequire->Find(ItemID::Gold) : nullptr;
        goldRequire = g ? *g : 0;
    } else if (def && upgradeType == UpgradeType::Unlock) {
        unlockRequire = def->GetUpgradeRequire(1, UpgradeType::Unlock);
        const int32_t* g = unlockRequire ? unlockRequire->Find(ItemID::Gold) : nullptr;
        goldRequire = g ? *g : 0;
    }
    if (engine::ui::Text* t = txtUpLevel.Get())
        t->SetText(upgradeType == UpgradeType::Unlock ? "UNLOCK" : upgradeType == UpgradeType::Evolve ? "EVOLVE" : "LEVEL UP");
    if (engine::ui::Text* t = txtGold.Get()) {
        bool priced = (upgradeType == UpgradeType::Level || upgradeType == UpgradeType::Unlock) && goldRequire > 0;
        // Switches the whole price row, the label's parent, so the coin goes with the number.
        t->gameObject().transform().parent()->gameObject().SetActive(priced);
        t->SetText(NumberUtils::ToKMB(goldRequire));
    }
    bool pulse = hero->unlocked && (user.CanUpLevel(*hero) || user.CanEvolve(*hero));
    for (auto* bgRef : {&dmgBG, &hpBG})
        if (engine::ui::Image* i = bgRef->Get()) i->SetColor(pulse ? engine::Color(1, 0.95f, 0.7f, 1) : engine::Color::White());
    // The use button and the "IN USE" mark stand in the same spot, and their conditions exclude
    // each other; a locked hero gets neither.
    if (engine::ui::Button* b = btnSelect.Get()) b->gameObject().SetActive(hero->unlocked && user.UsingHero() != showingHero);
    if (engine::SceneObject* o = objUsing.Get()) o->SetActive(hero->unlocked && user.UsingHero() == showingHero);
}

// One button with three jobs, chosen by the upgradeType that SetUpgradeType stored: buy an unlock,
// pass on to OnEvolve, or open the level popup. Another type does nothing beyond the click sound.
void PopupHero::OnUpgrade() {
    AudioAssistant::PlaySound("BtnClick");
    PopupManager* m = PopupManager::Instance();
    if (upgradeType == UpgradeType::Unlock) {
        if (!unlockRequire) return;
        const int32_t* g = unlockRequire->Find(ItemID::Gold);
        engine::Ref<PopupHero> self(this);
        BuyManager::Instance().Buy({ItemValueFloat{ItemID::Gold, static_cast<float>(g ? *g : 0)}}, nullptr,
                                   [self](bool ok) {
                                       // The purchase answers through a callback, by which time
                                       // the popup may be gone or no longer offer an unlock; both
                                       // are tested before Unlock runs.
                                       PopupHero* p = self.Get();
                                       if (ok && p && p->upgradeType == UpgradeType::Unlock) p->Unlock();
                                   },
                                   AdLocation::GoldUpLevelHero);
    } else if (upgradeType == UpgradeType::Evolve) {
        OnEvolve();
    } else if (upgradeType == UpgradeType::Level && m) {
        ItemID hero = showingHero;
        m->OpenPopup<PopupUpLevelHero>(PopupID::PopupUpLevelHero, [hero](PopupUpLevelHero& p) { p.SetData(hero); });
    }
}

// Takes no gold itself: in OnUpgrade the payment through BuyManager comes first.
void PopupHero::Unlock() {
    AudioAssistant::PlaySound("UnlockHero");
    ShowFxUpgrade();
    // Copied before UnlockHero, since the popup's own OnUnlockHero listener changes showingHero;
    // the result screen must get the hero unlocked here.
    ItemID hero = showingHero;
    User::Instance().UnlockHero(hero);
    if (PopupManager* m = PopupManager::Instance())
        m->OpenPopup<PopupEvovleDone>(PopupID::PopupEvovleDone,
                                      [hero](PopupEvovleDone& p) { p.SetData(hero, "New hero "); });
}

void PopupHero::OnDoUpLevel() {
    if (upgradeType == UpgradeType::Unlock) Unlock();
}

// Opens the evolve screen whenever a requirement is stored, even below the level cap; PopupEvolve
// checks the level when its own button is tapped.
void PopupHero::OnEvolve() {
    AudioAssistant::PlaySound("BtnClick");
    PopupManager* m = PopupManager::Instance();
    if (!m || !evolveRequire) return;
    ItemID hero = showingHero;
    // A copy, because SetUpgradeType resets evolveRequire whenever an item changes.
    UpgradeRequire require = *evolveRequire;
    m->OpenPopup<PopupEvolve>(PopupID::PopupEvolve, [hero, require](PopupEvolve& p) { p.SetData(hero, require); });
}

void PopupHero::OnSelectHero() {
    AudioAssistant::PlaySound("BtnSelect");
    User& user = User::Instance();
    // Locked heroes cannot be put to use. Swapping the buttons is left to the OnChangeUsingHero
    // listener.
    if (const UserHero* hero = user.GetHero(showingHero); hero && hero->unlocked) user.SetUsingHero(showingHero);
}

// Plays on heroTf, the holder, and leaves the picture under it with the scale that ShowHero gave
// it.
void PopupHero::ShowFxUpgrade() {
    if (RectTransform* t = heroTf.Get()) HeroStats::Pop(t->transform());
}

// Must name each reference that MakeTemplate fills in a member of this class; showingHeroCells is
// left out, as BuildCells fills it at every show.
void PopupHero::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(iconRank);
    for (auto* t : {&txtName, &txtDmg, &txtPlusDmg, &txtHP, &txtPlusHP, &txtProgressLevel, &txtEvolve, &txtGold, &txtUpLevel})
        remap.Remap(*t);
    for (auto* i : {&progressLevel, &evolveProgress, &dmgBG, &hpBG}) remap.Remap(*i);
    remap.Remap(mainSkill);
    remap.Remap(btnUpLevel);
    remap.Remap(btnEvolve);
    remap.Remap(btnSelect);
    remap.Remap(heroTf);
    remap.Remap(heroObj);
    remap.Remap(cellParent);
    remap.Remap(evolveGroup);
    remap.Remap(objUsing);
}

std::unique_ptr<engine::SceneObject> PopupHero::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupHero& popup = PopupTemplates::NewRoot<PopupHero>(PopupID::PopupHero, root);
    popup.isPause = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {420, 800}, {0, 10.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    HeroPicture::Ribbon(p, "HEROES");
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));

    // The card: picture, rank, name, stats, level, skill, buttons.
    RectTransform* card = kit::At(p, "heroObj", kit::kTop, {0, 250}, {380, 360});
    popup.heroObj = engine::Ref<RectTransform>(card);
    engine::SceneObject* c = &card->gameObject();
    kit::Fill(kit::At(c, "stage", kit::kTopLeft, {95, 95}, {170, 170}), "ui/panel_inner", true);
    popup.heroTf = engine::Ref<RectTransform>(kit::At(c, "heroTf", kit::kTopLeft, {95, 165}, {0, 0}));
    popup.iconRank = engine::Ref<engine::ui::Image>(kit::Picture(kit::At(c, "iconRank", kit::kTopLeft, {30, 30}, {40, 40}), "ui/rank_1"));
    engine::ui::Text* name = kit::Label(kit::At(c, "txtName", kit::kTopRight, {-92, 26}, {186, 40}), "", 26);
    popup.txtName = engine::Ref<engine::ui::Text>(name);
    // StatRow fills its last three arguments: the row's background, its value and its plus text.
    HeroStats::StatRow(c, "dmg", {-92, 74}, "ATK", popup.dmgBG, popup.txtDmg, popup.txtPlusDmg);
    HeroStats::StatRow(c, "hp", {-92, 122}, "HP", popup.hpBG, popup.txtHP, popup.txtPlusHP);
    HeroStats::ProgressBar(c, "progressLevel", kit::kTopRight, {-92, 166}, {176, 26}, popup.progressLevel, popup.txtProgressLevel);
    RectTransform* evolve = kit::At(c, "evolveGroup", kit::kTopRight, {-92, 200}, {176, 26});
    popup.evolveGroup = engine::Ref<engine::SceneObject>(&evolve->gameObject());
    HeroStats::ProgressBar(&evolve->gameObject(), "evolveProgress", kit::kCentre, {0, 0}, {176, 22}, popup.evolveProgress,
                           popup.txtEvolve);
    // The active skill.
    RectTransform* skillRt = kit::At(c, "mainSkill", kit::kTopLeft, {190, 254}, {360, 56});
    kit::Fill(skillRt, "ui/panel_inner", true);
    UI_SkillInfo* skill = skillRt->gameObject().AddComponent<UI_SkillInfo>();
    skill->icon = engine::Ref<engine::ui::Image>(kit::Picture(kit::At(&skillRt->gameObject(), "icon", {0, 0.5f}, {30, 0}, {42, 42}), "ui/skill_CAB"));
    engine::ui::Text* sid = HeroPicture::PanelText(kit::At(&skillRt->gameObject(), "txtID", {0, 0.5f}, {130, -12}, {150, 24}), "", 18);
    skill->txtID = engine::Ref<engine::ui::Text>(sid);
    skill->txtName = engine::Ref<engine::ui::Text>(kit::Label(kit::At(&skillRt->gameObject(), "txtName", {0, 0.5f}, {190, 10}, {270, 28}), "", 20));
    RectTransform* skLock = kit::At(&skillRt->gameObject(), "objLock", {0, 0.5f}, {30, 0}, {26, 26});
    kit::Picture(skLock, "ui/lock");
    skill->objLock = engine::Ref<engine::SceneObject>(&skLock->gameObject());
    popup.mainSkill = engine::Ref<UI_SkillInfo>(skill);
    // The buttons under the card.
    engine::ui::Button* select = kit::TextButton(c, "btnSelect", kit::kTopLeft, {70, 328}, {124, 60}, "ui/btn_blue", "USE", 24);
    popup.btnSelect = engine::Ref<engine::ui::Button>(select);
    RectTransform* usingRt = kit::At(c, "objUsing", kit::kTopLeft, {70, 328}, {124, 60});
    HeroPicture::PanelText(usingRt, "IN USE", 22);
    popup.objUsing = engine::Ref<engine::SceneObject>(&usingRt->gameObject());
    engine::ui::Button* up = kit::MakeButton(c, "btnUpLevel", kit::kTopLeft, {200, 328}, {128, 60}, "ui/btn_green");
    popup.txtUpLevel = engine::Ref<engine::ui::Text>(kit::Label(kit::At(&up->gameObject(), "label", kit::kCentre, {0, -12}, {130, 30}), "LEVEL UP", 20));
    RectTransform* price = kit::At(&up->gameObject(), "price", kit::kCentre, {0, 12}, {120, 26});
    kit::Picture(kit::At(&price->gameObject(), "coin", {0, 0.5f}, {22, 0}, {22, 22}), "ui/coin");
    popup.txtGold = engine::Ref<engine::ui::Text>(kit::Label(kit::At(&price->gameObject(), "txtGold", kit::kCentre, {12, -1}, {90, 26}), "", 20));
    popup.btnUpLevel = engine::Ref<engine::ui::Button>(up);
    popup.btnEvolve = engine::Ref<engine::ui::Button>(
        kit::TextButton(c, "btnEvolve", kit::kTopLeft, {324, 328}, {104, 60}, "ui/btn_purple", "EVOLVE", 19));

    // The roster: a scroll list of cells under the card.
    RectTransform* view = kit::At(p, "list", kit::kTop, {0, 614}, {392, 280});
    kit::Fill(view, "ui/panel_inner", true);
    auto* scroll = view->gameObject().AddComponent<engine::ui::ScrollRect>();
    RectTransform* content = kit::At(&view->gameObject(), "cellParent", kit::kTop, {0, 0}, {392, 280});
    // Pivot and position at the top edge make the content grow downwards as the fitter lengthens
    // it, so the list opens on its first row.
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    auto* grid = content->gameObject().AddComponent<engine::ui::GridLayoutGroup>();
    grid->cellSize = UI_HeroCell::kSize;
    grid->spacing = {16, 14};
    grid->padding = {22, 22, 16, 16};
    grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    // Three columns, so 7 heroes take three rows.
    grid->constraintCount = 3;
    grid->childAlignment = engine::ui::TextAnchor::UpperCenter;
    content->gameObject().AddComponent<engine::ui::ContentSizeFitter>();
    scroll->content = engine::Ref<RectTransform>(content);
    scroll->movementType = engine::ui::ScrollRect::MovementType::Clamped;
    popup.cellParent = engine::Ref<RectTransform>(content);
    return root;
}

}  // namespace game
