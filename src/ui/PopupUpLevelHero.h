#pragma once
// The level-up screen of one hero: its picture, rank frame, level progress, damage and hit
// points with what the next level adds, the gold price of the next level, and one milestone row
// per evolution (levels 5, 10, 15, ...) saying what that level increases, bright once reached.

#include <cstdint>
#include <optional>
#include <vector>

#include "battle/characters/UpgradeData.h"
#include "board/ItemID.h"
#include "platform/scene/Ref.h"
#include "ui/HeroPicture.h"
#include "ui/Popup.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class CharacterData;
struct UserHero;

// One milestone row.
class UI_UnlockLevel : public engine::ComponentT<UI_UnlockLevel> {
public:
    engine::Ref<engine::ui::Image> bg, icon;
    engine::Color lockColor = engine::Color::FromBytes(150, 140, 130);
    engine::Color unlockedColor = engine::Color::FromBytes(70, 170, 60);
    engine::Ref<engine::ui::Text> txtLevel;
    engine::Ref<engine::SceneObject> objLock;

    // The row's text for the first attribute change of the level's Level step.
    static std::string Describe(int32_t rowLevel, const AttributeModify& modify, bool reached,
                                engine::Color lockColor, engine::Color unlockedColor);
    void SetData(const CharacterData& characterData, const UpgradeData& unlockData, int32_t heroLevel);
    void RemapRefs(const engine::RefRemap& remap) override;
};

class PopupUpLevelHero : public engine::ComponentT<PopupUpLevelHero, Popup> {
public:
    static constexpr int kRows = 5;

    ItemID showingHero = ItemID::None;
    UpgradeType upgradeType = UpgradeType::None;
    int32_t goldRequire = 0;
    std::optional<UpgradeRequire> upLevelRequire, evolveRequire;
    SpawnedHeros spawnedHeros;
    std::vector<engine::Ref<UI_UnlockLevel>> unlockLevels;

    engine::Ref<engine::ui::Text> txtName, txtProgressLevel, txtDmg, txtPlusDmg, txtHP, txtPlusHP, txtGold;
    engine::Ref<engine::ui::Image> progressLevel, dmgBG, hpBG, iconRank, bg, khung;
    engine::Ref<engine::ui::RectTransform> heroTf;
    engine::Ref<engine::ui::Button> btnUpLevel;

    void SetData(ItemID heroID);
    void ShowHero();
    void SetUpgradeType();
    void OnDoUpLevel();
    void ShowFxUpgrade();

    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();
};

}  // namespace game
