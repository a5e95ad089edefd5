#pragma once
// The shop: one free-gold offer paid by rewarded videos, then one cell per gold pack of the pack
// table (ShopManager::listShopItems), sold through the store. Cells are pooled and rebuilt every
// time the shop opens.
//
// The free gold (ShopAdsCellView) pays the game screen's gift amount (quaGold) for a video at
// AdsUpgradeSkill: at most ShopManager::MaxAdsPerDay a day, the AdsWatchDelay wait between two,
// the count back to 0 when the day's schedule ends (checked every frame while the shop is open).
// A pack (ShopItemCellView) is bought through BuyManager with the pack × 0 at ShopGold. Both pay
// through the claim flight: four icons, a fifth of the reward as each lands and one more fifth
// at the end (the remainder of the division is not paid).
//
// A video that cannot be shown opens "RETRY" / "Video Ads not available"; a failed store
// purchase opens "Message" / "Error". Neither changes a record.

#include <cstdint>
#include <vector>

#include "board/ContentPoolable.h"
#include "board/ItemID.h"
#include "core/AdLocation.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine::ui {
class GridLayoutGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class Content;

// The free-gold offer (pooled, adsShopCellView).
class ShopAdsCellView : public engine::ComponentT<ShopAdsCellView, Item> {
public:
    static constexpr engine::Vec2 kSize{370, 168};

    int32_t reward = 0;
    engine::Ref<engine::ui::Text> txtName, txtAdsRemain, txtResetTime, txtReward, txtRemainToday;
    engine::Ref<engine::ui::Image> iconGold;
    engine::Ref<engine::ui::Button> btnClaim;

    // The reward from the game screen's gift, the texts, the button bound to the video.
    void SetData();
    void Refresh();
    bool CanWatchAdsToday() const;
    // Asks for the video (nothing once the day's allowance is used up).
    void OnAds();
    // After a watched video: counts it, starts the wait and pays through the claim flight.
    void OnClaim();

    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static engine::SceneObject& Template();

private:
    bool watching_ = false;  // a video was asked for and has not answered
    bool ready_ = false;     // the button is offered (after the wait, or from a new day on)
};

// One gold pack (pooled, itemShopCellView).
class ShopItemCellView : public engine::ComponentT<ShopItemCellView, Item> {
public:
    static constexpr engine::Vec2 kSize = ShopAdsCellView::kSize;

    ItemID packID = ItemID::None;
    int32_t reward = 0;
    engine::Ref<engine::ui::Text> txtReward, txtDiscountPrice;
    engine::Ref<engine::ui::Image> goldImage;
    engine::Ref<engine::ui::Button> btnBuy;

    void SetData(ItemID packID);
    void OnBuy();
    // The store's answer, through the purchase dispatcher.
    void OnPurchased(bool success);

    void RemapRefs(const engine::RefRemap& remap) override;
    static engine::SceneObject& Template();

private:
    bool buying_ = false;
};

class PopupShop : public engine::ComponentT<PopupShop, Popup> {
public:
    // From this level on a pack's gold follows the merge gold of the offered units (PackReward).
    static constexpr int32_t levelShowMergeGold = 9;

    std::vector<engine::Ref<ShopItemCellView>> shopItemCellViews;
    std::vector<engine::Ref<ShopAdsCellView>> shopAdsCellViews;
    engine::Ref<engine::ui::RectTransform> cellParent;
    engine::Ref<engine::ui::GridLayoutGroup> layoutGroup;

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();
    // The pooled cells' templates into the scene's registry.
    static void RegisterCells(Content& registry);

private:
    void BuildCells();
};

// The gold of a claim flight: four shares as the icons land and one at the end, each a fifth.
int32_t ShopShare(int32_t reward);
// Pays `reward` in shares through the claim flight from `from` to the top bar's gold (at once,
// with a line, when the scene has no flight layer).
void FlyGold(int32_t reward, engine::ui::Image* from, AdLocation location);

}  // namespace game
