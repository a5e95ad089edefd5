#pragma once
// PopupUnlockSkill: announces the skill just unlocked (the skill in use): its picture on its card,
// its name and its base power, and a "COOL!" button that closes it.

#include <memory>

#include "board/ItemID.h"
#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class PopupUnlockSkill : public engine::ComponentT<PopupUnlockSkill, Popup> {
public:
    engine::Ref<engine::ui::Image> iconSkill;
    engine::Ref<engine::ui::Text> txtDmg, txtName;
    engine::Ref<engine::ui::Button> btnCool;
    ItemID id = ItemID::None;

    PopupUnlockSkill() = default;
    PopupUnlockSkill(const PopupUnlockSkill&) = default;

    static std::unique_ptr<engine::SceneObject> MakeTemplate();

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
