#pragma once
// PopupCard: the card screen of the game screen, with three tabs: the melee units' cards, the
// ranged units' cards and the battle skills' cards (SkillCellView), each list in a scroll list.
// It opens on the skill tab, or on the melee tab without one when the remote setting show_skill
// is off. Every tab selection gives the cells back to their pools and takes them again.
//
//     popup.SetTab(PopupCardTab::Range);   // what a tap on the ranged tab does
//
// Closing: the first close of the card screen ever shows no advertisement; every later one asks
// for an interstitial at "PopupCard" (the stored setting "Level Show Popup4" remembers it).

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class Button;
class GridLayoutGroup;
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

namespace game {

class CardCellView;
class SkillCellView;

enum class PopupCardTab { Melee = 0, Range = 1, Skill = 2 };

class PopupCard : public engine::ComponentT<PopupCard, Popup> {
public:
    static constexpr int levelShowPopupCard = 4;
    static constexpr const char* kLevelShowPopup = "Level Show Popup";
    static constexpr const char* kInterstitialPlace = "PopupCard";

    engine::Ref<engine::ui::Button> btnHero, btnMonster, btnSkill;
    std::string activeBtn = "ui/tab_active", inactiveBtn = "ui/tab_inactive";
    engine::Ref<engine::ui::RectTransform> cellParent;
    engine::Ref<engine::ui::GridLayoutGroup> layoutGroup;
    engine::Ref<engine::ui::ScrollRect> scroll;
    // The title and the tabs at the panel's top; the list fills the rest.
    engine::Ref<engine::ui::RectTransform> header, listView;
    // The registered unit card the cards are copied from (found when the screen first lists).
    CardCellView* cardTemplate = nullptr;
    std::vector<engine::Ref<CardCellView>> cards;
    std::vector<engine::Ref<SkillCellView>> skills;

    PopupCard() = default;
    PopupCard(const PopupCard&) = default;

    PopupCardTab tab() const { return tab_; }
    // Re-tints the tab buttons and reloads the list.
    void SetTab(PopupCardTab t);
    void LoadData();

    // Whether the close after the first one was recorded for this level key.
    static bool GetCloseWithoutInter(int level);
    static void SetCloseWithoutInter(int level);

    static std::unique_ptr<engine::SceneObject> MakeTemplate();

    void OnShow() override;
    void Close() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void BindTab(const engine::Ref<engine::ui::Button>& button, PopupCardTab t);
    void ReturnCells();
    // Fits the panel to the screen's height (a copy keeps the template's positions until told).
    void Relayout();

    PopupCardTab tab_ = PopupCardTab::Skill;
};

}  // namespace game
