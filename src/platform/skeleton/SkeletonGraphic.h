#pragma once
// SkeletonGraphic: a skeleton drawn as an interface picture, in logical screen pixels (y down),
// on the "UI" sorting layer. It plays like a SkeletonAnimation (by default on real time, so it
// moves while the game is paused) and ignores touches unless raycastTarget is set.
//
// Placement: the skeleton's origin sits at `pivot` of `screenRect` (0..1 from the rect's
// bottom-left), one art pixel is `pixelScale` screen pixels, and the object's local scale and
// rotation apply on top (a negative x scale mirrors it). When a UI canvas lays the picture out,
// it sets screenRect from its rectangle each frame. The RenderSystem draws it from
// CollectScreenDrawItems as screen items.

#include "platform/Math.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace engine {

class SkeletonGraphic : public ComponentT<SkeletonGraphic, SkeletonAnimation> {
public:
    SkeletonGraphic();
    SkeletonGraphic(const SkeletonGraphic&) = default;

    Rect screenRect{0, 0, 100, 100};  // logical screen pixels, x, y = top-left
    Vec2 pivot{0.5f, 0};              // where the skeleton origin sits in the rect
    float pixelScale = 1;             // screen pixels per art pixel
    bool raycastTarget = false;       // whether touches stop at this picture
    // Drawn as a flat shape in silhouetteColor (times the canvas tint) instead of its art.
    bool silhouette = false;
    Color silhouetteColor{0, 0, 0, 1};
    // The frame a UI canvas laid the picture out and drew it in its own order; the RenderSystem
    // leaves it to the canvas in that frame.
    int64_t canvasFrame = -1;

    // Screen pixels <- skeleton space (world units of the skeleton).
    Mat3 ScreenMatrix() const;
    // Whether a touch at this screen point lands on the picture (always false unless raycastTarget).
    bool HitTest(Vec2 screenPoint) const;
    // Draw items with screen matrices (screen pixels, y down <- sprite pixels, y up), back to front.
    void CollectScreenDrawItems(std::vector<SkeletonDrawItem>& out) const;
};

}  // namespace engine
