#pragma once
// AnimButton: a button with an animated highlight. Making it interactable highlights it too;
// the highlight loops onAnim on the skeleton picture (tinted white), and its end plays offAnim
// once when there is one (else the picture's track 0 empties). offObj is shown while not
// highlighted (the picture's object while highlighted), onObj while highlighted.
//
//     auto* b = obj->AddComponent<AnimButton>();
//     b->anim = engine::Ref<engine::SkeletonGraphic>(glow); b->onAnim = "loop";
//     b->SetInteractable(false);   // greyed and still

#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine {
class SkeletonGraphic;
}
namespace engine::ui {
class Button;
}

namespace game {

class AnimButton : public engine::ComponentT<AnimButton> {
public:
    engine::Ref<engine::SkeletonGraphic> anim;
    std::string onAnim, offAnim;
    engine::Ref<engine::SceneObject> onObj, offObj;
    // The button it animates; the Button on the same object when left empty.
    engine::Ref<engine::ui::Button> button;

    bool interactable() const;
    void SetInteractable(bool on);
    bool highlight() const { return highlight_; }
    void SetHighlight(bool on);

    void Awake() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::ui::Button* Target();
    bool highlight_ = false;
};

}  // namespace game
