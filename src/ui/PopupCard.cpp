/*
 * Lists units and skills in one scrolling grid behind three tabs. OnShow lays out the panel, binds
 * the tab buttons and selects the first tab; SetTab repaints the buttons and has LoadData swap the
 * cells. Both kinds of cell share cellParent and layoutGroup, so each load must return the old
 * cells and set the grid's measures anew. Close also decides, from a flag stored per level,
 * whether to ask for an interstitial.
 */
#include "ui/PopupCard.h"

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterDataManager.h"
#include "core/Content.h"
#include "game/GameScene.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/render/Sprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "profile/Services.h"
#include "profile/SkillInfo.h"
#include "ui/CardCellView.h"
#include "ui/PopupTemplates.h"
#include "ui/SkillCellView.h"
#include "ui/ListCell.h"

namespace game {

using engine::Vec2;
using kit::RectTransform;

namespace {

// The level number is appended to a common prefix, so level 7 ends in "7" and each level has its
// own flag.
std::string CloseKey(int level) {
    return PopupCard::kLevelShowPopup + std::to_string(level);
}

}  // namespace

// A level with nothing stored reads as 0 and gives false, until SetCloseWithoutInter has stored 1
// for it.
bool PopupCard::GetCloseWithoutInter(int level) {
    return engine::Settings::GetInt(CloseKey(level), 0) == 1;
}

void PopupCard::SetCloseWithoutInter(int level) {
    engine::Settings::SetInt(CloseKey(level), 1);
}

namespace {

constexpr float kPanelWidth = 430, kPanelMargin = 112, kPanelDrop = 16, kHeaderHeight = 122;

}  // namespace

// Applies the same measures that MakeTemplate uses, and runs on each showing. A change to the
// margins there has to be made here as well, or it is overwritten as soon as the popup opens.
void PopupCard::Relayout() {
    if (RectTransform* panel = rootObj.Get()) {
        panel->SetSizeDelta({kPanelWidth, -kPanelMargin});
        panel->SetAnchoredPosition({0, -kPanelDrop});
    }
    if (RectTransform* h = header.Get()) h->SetAnchoredPosition({0, -kHeaderHeight / 2});
    if (RectTransform* v = listView.Get()) {
        v->SetOffsetMin({15, 24});
        v->SetOffsetMax({-15, -kHeaderHeight});
    }
}

void PopupCard::OnShow() {
    Popup::OnShow();
    Relayout();
    // The remote switch both hides the skill button and moves the starting tab to Melee, so the
    // screen never opens on a tab whose button is hidden.
    bool showSkill = GameScene::GetRemoteSettings().ShowSkill;
    if (engine::ui::Button* b = btnSkill.Get()) b->gameObject().SetActive(showSkill);
    BindTab(btnHero, PopupCardTab::Melee);
    BindTab(btnMonster, PopupCardTab::Range);
    BindTab(btnSkill, PopupCardTab::Skill);
    SetTab(showSkill ? PopupCardTab::Skill : PopupCardTab::Melee);
}

void PopupCard::BindTab(const engine::Ref<engine::ui::Button>& button, PopupCardTab t) {
    engine::ui::Button* b = button.Get();
    if (!b) return;
    // Showing binds again on the same buttons; without this, each reopening would add one more
    // SetTab, and so one more full reload, to every tap.
    b->onClick.RemoveAllListeners();
    b->onClick.AddListener([this, t] {
        AudioAssistant::PlaySound("BtnClick");
        SetTab(t);
    });
}

// Stores the tab before LoadData, which reads tab_ to choose its list. Choosing the tab that is
// already selected is not filtered out: it rebuilds the cells and scrolls back to the top.
void PopupCard::SetTab(PopupCardTab t) {
    tab_ = t;
    const std::pair<engine::ui::Button*, PopupCardTab> tabs[] = {
        {btnHero.Get(), PopupCardTab::Melee}, {btnMonster.Get(), PopupCardTab::Range}, {btnSkill.Get(), PopupCardTab::Skill}};
    for (auto [b, which] : tabs) {
        if (!b) continue;
        // For Range, btnMonster gets the active sprite in white, while the other two get the
        // inactive sprite darkened to half.
        bool on = which == t;
        if (auto* img = b->gameObject().GetComponent<engine::ui::Image>()) {
            img->SetSprite(engine::Sprites::Find(on ? activeBtn : inactiveBtn));
            img->SetColor(on ? engine::Color::White() : engine::Color(0.5f, 0.5f, 0.5f, 1));
        }
    }
    LoadData();
}

// Kills only cells that still exist and are still registered, so one that was already returned
// elsewhere is left alone. Clearing both lists keeps the next load from handling the same cells
// again.
void PopupCard::ReturnCells() {
    for (auto& ref : cards)
        if (CardCellView* c = ref.Get(); c && c->isRegistered()) c->Kill();
    for (auto& ref : skills)
        if (SkillCellView* s = ref.Get(); s && s->isRegistered()) s->Kill();
    cards.clear();
    skills.clear();
}

void PopupCard::LoadData() {
    ReturnCells();
    RectTransform* parent = cellParent.Get();
    engine::ui::GridLayoutGroup* grid = layoutGroup.Get();
    if (tab_ == PopupCardTab::Skill) {
        if (grid) {
            grid->cellSize = {SkillCellView::kWidth, SkillCellView::kHeight};
            grid->constraintCount = 1;
        }
        for (const SkillInfo& row : dictSkillsInfo()) {
            // The Skill_None row stands for no skill and gets no cell.
            if (row.skill == ItemID::Skill_None) continue;
            auto* cell = EmitListCell<SkillCellView>(ItemID::SKillCellView, parent, "The card screen's skill tab");
            if (!cell) break;  // no template: every other cell would fail the same way
            cell->SetData(row.skill, row.hero);
            skills.emplace_back(cell);
        }
    } else {
        if (grid) {
            grid->cellSize = {CardCellView::kWidth, CardCellView::kHeight};
            grid->constraintCount = 3;
        }
        // Looked up once and kept for later loads; after a failed lookup it is still null, so the
        // next load tries again.
        if (!cardTemplate) cardTemplate = Content::GetPrefab<CardCellView>();
        const CharacterDataManager& units = CharacterDataManager::Instance();
        const auto& order = tab_ == PopupCardTab::Melee ? units.meelesMergerOrder : units.rangesMergerOrder;
        for (const CharacterData* unit : order) {
            if (!unit) continue;
            // A missing template and a failed emit both end as null here, so one error line covers
            // them and the loop stops instead of repeating it for each unit.
            CardCellView* card = cardTemplate ? Content::Emit(cardTemplate) : nullptr;
            if (!card) {
                engine::Log::Error("PopupCard: no unit card template; the unit tab stays empty");
                break;
            }
            PlaceListCell(card->gameObject(), parent);
            card->SetData(*unit);
            cards.emplace_back(card);
        }
    }
    // The grid is rebuilt before scrolling, because the normalized position depends on the
    // content's new height. Movement is stopped so that a fling from the previous tab does not
    // carry on in the new list; 1 is the top.
    if (grid) grid->Rebuild();
    if (engine::ui::ScrollRect* s = scroll.Get()) {
        s->StopMovement();
        s->SetVerticalNormalizedPosition(1);
    }
}

void PopupCard::Close() {
    // Only a close that really begins counts: a second Close while closing must not ask again.
    bool closing = isClosing || skipClose || !isShown();
    // The flags are read before this call because it sets isClosing itself: read afterwards, a
    // first close would look like a repeat.
    Popup::Close();
    if (closing) return;
    // The first close for a level only stores the flag; later ones ask for the interstitial. For
    // level 7, the first close finds 0 and writes 1, and the second finds 1 and asks.
    if (GetCloseWithoutInter(levelShowPopupCard)) {
        if (services::TryToShowInterstitial)
            services::TryToShowInterstitial(kInterstitialPlace, {}, {});
        else
            engine::Log::Info("No interstitial after the card screen: the ads service is not there");
    } else {
        SetCloseWithoutInter(levelShowPopupCard);
    }
}

// cards and skills are left out, since the template holds no cells and LoadData fills both lists
// at run time.
void PopupCard::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    for (auto* r : {&btnHero, &btnMonster, &btnSkill}) remap.Remap(*r);
    remap.Remap(cellParent);
    remap.Remap(layoutGroup);
    remap.Remap(scroll);
    remap.Remap(header);
    remap.Remap(listView);
}

std::unique_ptr<engine::SceneObject> PopupCard::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupCard& popup = PopupTemplates::NewRoot<PopupCard>(PopupID::PopupCard, root);
    popup.isPause = true;
    // Built on the reference screen, so the stretched panel's parts are placed from a real size;
    // the manager stretches the root over the screen when it copies it.
    root->GetComponent<RectTransform>()->SetSizeDelta({450, 975});
    kit::Backdrop(root.get());
    // As tall as the screen allows: the lists scroll inside.
    RectTransform* panel = kit::Panel(root.get(), "panel", {kPanelWidth, 0});
    // Anchored to the full height, the panel takes its parent's height less the margin: 975 - 112
    // = 863 on the reference screen. The width stays fixed.
    panel->SetAnchors({0.5f, 0}, {0.5f, 1});
    panel->SetSizeDelta({kPanelWidth, -kPanelMargin});
    panel->SetAnchoredPosition({0, -kPanelDrop});
    popup.rootObj = engine::Ref<RectTransform>(panel);
    engine::SceneObject* p = &panel->gameObject();
    RectTransform* top = kit::At(p, "header", kit::kTop, {0, kHeaderHeight / 2}, {kPanelWidth, kHeaderHeight});
    popup.header = engine::Ref<RectTransform>(top);
    engine::SceneObject* h = &top->gameObject();
    RectTransform* ribbon = kit::At(h, "ribbon", kit::kTop, {0, 2}, {320, 80});
    kit::Fill(ribbon, "ui/ribbon", true);
    kit::Label(kit::At(&ribbon->gameObject(), "txtTitle", kit::kCentre, {0, -6}, {240, 50}), "CARDS", 32);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(h));

    // The tabs are 126 wide and set 132 apart, leaving gaps of 6; the row spans 390 of the panel's
    // 430. All start with the inactive sprite, and SetTab marks the chosen one on showing.
    auto tabButton = [&](const char* name, float x, const char* text) {
        engine::ui::Button* b =
            kit::TextButton(h, name, kit::kTop, {x, 92}, {126, 52}, popup.inactiveBtn, text, 22);
        return engine::Ref<engine::ui::Button>(b);
    };
    popup.btnHero = tabButton("btnHero", -132, "MELEE");
    popup.btnMonster = tabButton("btnMonster", 0, "RANGED");
    popup.btnSkill = tabButton("btnSkill", 132, "SKILLS");

    RectTransform* view = kit::Group(p, "list");
    view->SetOffsetMin({15, 24});
    view->SetOffsetMax({-15, -kHeaderHeight});
    popup.listView = engine::Ref<RectTransform>(view);
    kit::Fill(view, "ui/panel_inner", true)->SetColor(engine::Color(0.86f, 0.8f, 0.74f, 1));
    // Lets the list's background catch drags that begin between the cells.
    view->gameObject().GetComponent<engine::ui::Image>()->raycastTarget = true;
    auto* list = view->gameObject().AddComponent<engine::ui::ScrollRect>();
    RectTransform* content = kit::Group(&view->gameObject(), "cellParent");
    // Pinned to the top edge with its pivot there, the content grows downwards as cells are added;
    // its width follows the view, and its height is left to the ContentSizeFitter.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    auto* grid = content->gameObject().AddComponent<engine::ui::GridLayoutGroup>();
    // Cell size and column count are only starting values that LoadData replaces for each tab;
    // spacing and padding stay as set here for all three.
    grid->cellSize = {SkillCellView::kWidth, SkillCellView::kHeight};
    grid->spacing = {6, 8};
    grid->padding = {4, 4, 6, 6};
    grid->childAlignment = engine::ui::TextAnchor::UpperCenter;
    grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    content->gameObject().AddComponent<engine::ui::ContentSizeFitter>();
    list->content = engine::Ref<RectTransform>(content);
    list->viewport = engine::Ref<RectTransform>(view);
    list->movementType = engine::ui::ScrollRect::MovementType::Elastic;
    popup.cellParent = engine::Ref<RectTransform>(content);
    popup.layoutGroup = engine::Ref<engine::ui::GridLayoutGroup>(grid);
    popup.scroll = engine::Ref<engine::ui::ScrollRect>(list);
    return root;
}

}  // namespace game
