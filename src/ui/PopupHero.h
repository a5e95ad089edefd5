#pragma once
// The hero roster: a scroll list of pooled hero cells (UI_HeroCell, ItemID 23), one per melee
// hero in merge order, and the card of the hero selected: its picture playing its interface
// animation, rank, name, damage and hit points with what the next level adds, its level
// progress, its active skill, and the level-up and evolve buttons. The level-up screen
// (PopupUpLevelHero) and the evolve screen (PopupEvolve) open from it.
//
// The roster rebuilds itself whenever it is shown and follows the profile's hero events, so a
// level-up, star-up or unlock made on a screen above it shows at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/characters/UpgradeData.h"
#include "board/ContentPoolable.h"
#include "board/ItemID.h"
#include "platform/scene/Ref.h"
#include "ui/HeroPicture.h"
#include "ui/Popup.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class CharacterData;
class Content;
struct UserHero;

// The active skill box of a hero card.
class UI_SkillInfo : public engine::ComponentT<UI_SkillInfo> {
public:
    engine::Ref<engine::ui::Image> icon;
    engine::Color lockColor{0.35f, 0.35f, 0.35f, 1};
    engine::Ref<engine::ui::Text> txtID, txtName;
    engine::Ref<engine::SceneObject> objLock;

    void SetData(const std::string& sprite, const std::string& id, const std::string& name, bool unlocked);
    void RemapRefs(const engine::RefRemap& remap) override;
};

// One hero of the roster (pooled).
class UI_HeroCell : public engine::ComponentT<UI_HeroCell, Item> {
public:
    static constexpr engine::Vec2 kSize{96, 120};

    ItemID heroID = ItemID::None;
    std::function<void(ItemID)> OnSelected;
    bool showLock = true, showUsing = true, showUpgrade = true;
    int32_t count = -1;

    engine::Ref<engine::ui::Button> btnSelect;
    engine::Ref<engine::ui::RectTransform> iconHero;  // the hero's picture stands here
    std::vector<engine::Ref<engine::ui::Image>> iconStar;
    engine::Ref<engine::SceneObject> objLock, objViewing, objUpgrade, objCount;
    engine::Ref<engine::ui::Image> bg, khung;
    engine::Ref<engine::ui::Text> txtCount, txtLevel;
    SpawnedHeros spawnedHeros;

    void SetData(ItemID heroID, std::function<void(ItemID)> onSelected, bool showLock, bool showUsing,
                 bool showUpgrade, int32_t count, int showOnlyPart);
    void Refresh();
    void OnShowingHeroChanged(ItemID shown);

    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    // The pooled template (made once, kept for the process) and its registration in a scene.
    static engine::SceneObject& Template();
    static void Register(Content& registry);
};

class PopupHero : public engine::ComponentT<PopupHero, Popup> {
public:
    ItemID showingHero = ItemID::None;
    const CharacterData* heroData = nullptr;  // the definition of the hero on the card
    UpgradeType upgradeType = UpgradeType::None;
    int32_t goldRequire = 0;
    int32_t evolveLevelRequire = 0;
    std::optional<UpgradeRequire> unlockRequire, upLevelRequire, evolveRequire;
    std::vector<engine::Ref<UI_HeroCell>> showingHeroCells;
    SpawnedHeros spawnedHeros;

    engine::Ref<engine::ui::Image> iconRank;
    engine::Ref<engine::ui::Text> txtName, txtDmg, txtPlusDmg, txtHP, txtPlusHP, txtProgressLevel, txtEvolve, txtGold,
        txtUpLevel;
    engine::Ref<engine::ui::Image> progressLevel, evolveProgress, dmgBG, hpBG;
    engine::Ref<UI_SkillInfo> mainSkill;
    engine::Ref<engine::ui::Button> btnUpLevel, btnEvolve, btnSelect;
    engine::Ref<engine::ui::RectTransform> heroTf, heroObj, cellParent;
    engine::Ref<engine::SceneObject> evolveGroup, objUsing;

    void ShowHero(ItemID heroID);
    void SetUpgradeType();
    void OnChangeShowingHero(ItemID heroID);
    // The buttons' work.
    void OnUpgrade();
    void OnEvolve();
    void OnSelectHero();
    void OnDoUpLevel();
    void ShowFxUpgrade();

    void OnShow() override;
    void OnEnable() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

private:
    void BuildCells();
    void Unlock();
};

}  // namespace game
