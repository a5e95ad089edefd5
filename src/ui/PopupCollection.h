#pragma once
// The collection: one pooled cell per entry of the collection table
// (CollectionManager::listWordsCollections), in a scroll list rebuilt every time it opens. A
// cell shows its unit (a dark silhouette until the player owns it), the unit's name, the gold
// reward and a claim button; once claimed it shows its claimed mark for good.
//
// Claiming an owned unit marks it claimed (saved), raises OnCollectionNotice and pays the reward
// through the claim flight (four icons, a fifth as each lands and one more at the end). Claiming
// one not owned yet opens "Notice" / "You have to unlock require monster to claim reward" and
// changes nothing.

#include <cstdint>
#include <vector>

#include "board/ContentPoolable.h"
#include "board/ItemID.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"
#include "ui/HeroPicture.h"
#include "ui/Popup.h"

namespace engine::ui {
class GridLayoutGroup;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine::ui

namespace game {

class Content;

// The picture of a collection's unit (pooled, wordImageCell): in its colours when owned, a
// silhouette in blackMat when not.
class WordImageCell : public engine::ComponentT<WordImageCell, Item> {
public:
    static constexpr engine::Vec2 kSize{110, 110};

    // Where the unit's picture stands (its feet).
    engine::Ref<engine::ui::RectTransform> icon;
    engine::Color blackMat{0.12f, 0.1f, 0.2f, 0.92f};
    engine::Color whiteMat{1, 1, 1, 1};
    // The backdrops of an owned unit and of a silhouette.
    engine::Ref<engine::SceneObject> white, black;
    ItemID unitID = ItemID::None;
    bool owned = false;
    SpawnedHeros spawnedHeros;

    void SetData(ItemID id);

    void RemapRefs(const engine::RefRemap& remap) override;
    static engine::SceneObject& Template();
};

// One collection (pooled, collectionCellView).
class CollectionCellView : public engine::ComponentT<CollectionCellView, Item> {
public:
    static constexpr engine::Vec2 kSize{370, 150};

    ItemID collectionID = ItemID::None;
    int32_t reward = 0;
    bool isClaimed = false;
    std::vector<engine::Ref<WordImageCell>> wordImageCells;
    engine::Ref<engine::ui::Image> icon, iconGold;
    engine::Ref<engine::ui::Text> txtName, txtTitle, txtReward;
    engine::Ref<engine::ui::Button> btnClaim;
    engine::Ref<engine::SceneObject> unlockObject, rewardGroup;
    engine::Ref<engine::ui::RectTransform> wordsParent;

    void SetData(ItemID id);
    // The claim button's tap.
    void OnUnlock();

    void RemapRefs(const engine::RefRemap& remap) override;
    static engine::SceneObject& Template();

private:
    void ShowClaimed(bool claimed);
};

class PopupCollection : public engine::ComponentT<PopupCollection, Popup> {
public:
    std::vector<engine::Ref<CollectionCellView>> collections;
    engine::Ref<engine::ui::RectTransform> cellParent;
    engine::Ref<engine::ui::GridLayoutGroup> layoutGroup;
    engine::Ref<engine::ui::ScrollRect> scroll;
    // The list's visible window (the bot scrolls it to reach a cell).
    engine::Ref<engine::ui::RectTransform> listView;

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();
    // The pooled cells' templates into the scene's registry.
    static void RegisterCells(Content& registry);
};

}  // namespace game
