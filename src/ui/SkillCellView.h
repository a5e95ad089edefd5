#pragma once
// SkillCellView: one battle skill on the card screen, a pooled list cell (ItemID SKillCellView).
// It shows the skill's picture with its card hero, its title, level and power, and what the
// player can do with it now:
//
// - locked, its unlock level more than one level ahead: "Unlock At Level N";
// - locked and within reach: the videos watched out of those needed, and a video button; the
//   last video unlocks it (it becomes the skill in use and PopupUnlockSkill announces it);
// - unlocked: a select button (off for the skill in use) and the upgrade button, which takes the
//   price in gold (one level, the price rises by a fifth of the first price) or, when the gold is
//   short, plays a video for ten levels at the same price; from level 100 "MAX LEVEL".
//
//     SkillCellView* cell = ...Emit(ItemID::SKillCellView);
//     cell->SetData(ItemID::CAB, ItemID::Danh_Gan_1);
//
// Payments go through BuyManager; a video that is not there opens the "RETRY" notice and changes
// nothing. The cell listens to the skill in use and to item changes while it is out of the pool.

#include <memory>

#include "board/ContentPoolable.h"
#include "board/ItemID.h"
#include "platform/scene/Ref.h"

namespace engine {
class SceneObject;
class SkeletonGraphic;
}  // namespace engine

namespace engine::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class Content;
struct UserSkill;

class SkillCellView : public engine::ComponentT<SkillCellView, Item> {
public:
    // Levels an upgrade by video adds.
    static constexpr int32_t kAdsUpgradeLevels = 10;
    // The cell's size in canvas units.
    static constexpr float kWidth = 392, kHeight = 190;

    ItemID skillID = ItemID::None;
    engine::Ref<engine::ui::Image> skillImg, iconSprite, selectedIcon, progressBar;
    engine::Ref<engine::ui::Text> skillNameTxt, skillDmgTxt, progressText, lockText, txtLevel, txtGoldUpgrade,
        textAds, maxLevelText, txtPlusPower, txtPower;
    engine::Ref<engine::ui::Button> btnSelectSkill, btnAds, btnUpgrade;
    engine::Ref<engine::ui::RectTransform> groupParent, progressBarParent, iconHero;

    SkillCellView() = default;
    SkillCellView(const SkillCellView& other);

    // The profile's record of the skill (null when the profile has none).
    UserSkill* userSkill() const;

    void SetData(ItemID skill, ItemID hero);
    void RefreshProgress();
    void OnAds();
    void OnUnlock();
    void OnSelectSkill();
    void OnBtnUpgradeClick();
    void OnUpgrade();
    void OnUpgradeAds();

    // The cell's template; RegisterTemplate puts it into the scene's registry (once per registry).
    static std::unique_ptr<engine::SceneObject> MakeTemplate();
    static void RegisterTemplate(Content& registry);

    void OnDespawn() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void OnUsingSkillChanged(ItemID using_);
    void OnItemChanged(ItemID id, int value);
    void Listen(bool on);
    // The level, power and price texts as the record has them.
    void ShowUpgradeTexts();
    void ShowHero(ItemID hero);

    ItemID heroShown_ = ItemID::None;
    engine::Ref<engine::SkeletonGraphic> heroGraphic_;
};

}  // namespace game
