#pragma once
// Edge offsets of a screen rectangle, as the layout shows them: left and bottom are the lower
// corner's offset from its anchors, right and top the upper corner's offset inwards (a stretched
// panel inset by 10 on every side reads 10, 10, 10, 10).

#include "platform/ui/RectTransform.h"

namespace game {

struct RectTransformUtil {
    static float GetLeft(const engine::ui::RectTransform& rt) { return rt.offsetMin().x; }
    static float GetBottom(const engine::ui::RectTransform& rt) { return rt.offsetMin().y; }
    static float GetRight(const engine::ui::RectTransform& rt) { return -rt.offsetMax().x; }
    static float GetTop(const engine::ui::RectTransform& rt) { return -rt.offsetMax().y; }
    static void SetLeft(engine::ui::RectTransform& rt, float left) { rt.SetOffsetMin({left, rt.offsetMin().y}); }
    static void SetBottom(engine::ui::RectTransform& rt, float bottom) {
        rt.SetOffsetMin({rt.offsetMin().x, bottom});
    }
    static void SetRight(engine::ui::RectTransform& rt, float right) {
        rt.SetOffsetMax({-right, rt.offsetMax().y});
    }
    static void SetTop(engine::ui::RectTransform& rt, float top) { rt.SetOffsetMax({rt.offsetMax().x, -top}); }
};

}  // namespace game
