/*
 * Places a skeleton in screen space: one matrix is built from the rectangle, pivot, scale and
 * rotation, and every draw item is multiplied by it. Hit testing looks at the rectangle, not at
 * the drawn shape.
 */
#include "platform/skeleton/SkeletonGraphic.h"

#include "platform/scene/SceneObject.h"

namespace engine {

SkeletonGraphic::SkeletonGraphic() {
    useRealTime = true;
    sortingLayerName = "UI";
}

Mat3 SkeletonGraphic::ScreenMatrix() const {
    const Transform& t = transform();
    Vec3 s = t.localScale();
    float ppu = skeleton() ? skeleton()->data().pixelsPerUnit() : 100.0f;
    float k = pixelScale * ppu;
    // The pivot counts from the bottom and the rect from the top, hence 1 - pivot.y: the default
    // rect and pivot give (50, 100).
    Vec2 origin{screenRect.x + pivot.x * screenRect.w, screenRect.y + (1 - pivot.y) * screenRect.h};
    // Screen y runs down: mirror y so the y-up skeleton stands upright.
    Mat3 place{1, 0, 0, -1, origin.x, origin.y};
    return place * Mat3::TRS({0, 0}, t.localRotation(), {s.x * k, s.y * k});
}

bool SkeletonGraphic::HitTest(Vec2 screenPoint) const {
    return raycastTarget && isActiveAndEnabled() && screenRect.Contains(screenPoint);
}

void SkeletonGraphic::CollectScreenDrawItems(std::vector<SkeletonDrawItem>& out) const {
    out.clear();
    if (!skeleton()) return;
    skeleton()->CollectDrawItems(out);
    const Mat3 screen = ScreenMatrix();
    for (SkeletonDrawItem& item : out) item.world = screen * item.world;
}

}  // namespace engine
