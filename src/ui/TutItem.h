#pragma once
// TutItem: marks an interface element a tutorial step can lift above its dark layer.
//
//     auto* mark = button->gameObject().AddComponent<TutItem>();
//     mark->tutUI = TutUI::BtnBuyRange;
//     mark->point = engine::Ref<RectTransform>(fingertipPlace);
//
// While enabled it listens to OnShowTutUI and OnClickTutUI. On its own OnShowTutUI it remembers
// where it stands (parent, sibling index, anchors, the four edge offsets), moves under the
// manager's blocking layer at the same place on screen, and has the hand shown at `point`.
// On its own OnClickTutUI, while a tutorial shows, it goes back exactly where it was.
// A tap on a marked button raises OnClickTutUI. A board window (boardWindow set) is a clear
// rectangle over the board: lifted, it lets board touches through the dark layer (the game
// manager asks the tutorial whether a touch went down on it) and raises nothing itself.

#include <cstddef>
#include <optional>

#include "board/TutUI.h"
#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/PointerHandler.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class RectTransform;
}

namespace game {

class TutItem : public engine::ComponentT<TutItem>, public engine::ui::PointerHandler {
public:
    TutUI tutUI = TutUI::BtnBuyRange;
    // Where the hand points (its fingertip); the element itself when empty.
    engine::Ref<engine::ui::RectTransform> point;
    // Where a drag the hand shows ends; empty for a tap.
    engine::Ref<engine::ui::RectTransform> pointEnd;
    bool boardWindow = false;

    // The remembered placement.
    engine::Ref<engine::ui::RectTransform> rect;
    engine::Ref<engine::SceneObject> parent;
    size_t index = 0;
    engine::Vec2 anchorMin{0, 0}, anchorMax{0, 0};
    float left = 0, right = 0, top = 0, bottom = 0;

    // Whether it stands under the blocking layer now.
    bool lifted() const { return lifted_; }
    // The screen point (logical pixels, y down) of `point`, or of the element's centre.
    std::optional<engine::Vec2> PointOnScreen() const;
    std::optional<engine::Vec2> EndOnScreen() const;

    void OnShowTutUI(TutUI ui, bool showHand);
    void OnClickTutUI(TutUI ui);
    // Puts it back where it was remembered (nothing when it is not lifted).
    void Restore();

    bool HandlesPress() const override { return !boardWindow; }
    void OnPointerClick(const engine::ui::PointerEventData&) override;

    void OnEnable() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void Remember();
    bool lifted_ = false;
};

}  // namespace game
