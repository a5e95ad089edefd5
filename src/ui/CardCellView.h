#pragma once
// CardCellView: a unit's card on the card screen, pooled from the registered card template. An
// owned unit shows its name, a live picture of it and its base hit points and attack; a unit not
// owned yet is greyed and named "Locked".
//
//     CardCellView* card = Content::Emit(cardTemplate);
//     card->SetData(*CharacterDataManager::Instance().Find(ItemID::Danh_Gan_2));

#include <memory>

#include "board/ContentPoolable.h"
#include "board/ItemID.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace engine {
class SceneObject;
class SkeletonGraphic;
}  // namespace engine

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class CharacterData;
class Content;

class CardCellView : public engine::ComponentT<CardCellView, ILiveContentPoolable> {
public:
    static constexpr float kWidth = 128, kHeight = 176;

    engine::Ref<engine::ui::Text> txtName, txtHP, txtDamage;
    // Where the unit's picture stands.
    engine::Ref<engine::ui::RectTransform> icon;
    engine::Ref<engine::ui::Image> bg, cardBg;
    engine::Color matGray{0.42f, 0.42f, 0.46f, 1}, matDefault{1, 1, 1, 1};
    engine::Color black{0.1f, 0.1f, 0.12f, 1}, white{1, 1, 1, 1};
    const CharacterData* data = nullptr;

    CardCellView() = default;
    CardCellView(const CardCellView& other);

    void SetData(const CharacterData& unit);
    // The unit pictured (None before SetData).
    ItemID shownUnit() const { return shown_; }
    bool shownLocked() const { return locked_; }

    static std::unique_ptr<engine::SceneObject> MakeTemplate();
    // Registers the template once per registry; the registered card.
    static CardCellView* RegisterTemplate(Content& registry);

    void RemapRefs(const engine::RefRemap& remap) override;

private:
    ItemID shown_ = ItemID::None;
    bool locked_ = false;
    engine::Ref<engine::SkeletonGraphic> picture_;
};

}  // namespace game
