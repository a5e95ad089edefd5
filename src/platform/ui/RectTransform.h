#pragma once
// RectTransform: the rectangle of an interface element, a component next to the object's
// Transform. Units are canvas units (reference pixels), y up, like the Transform's local space.
//
// - The parent's rectangle (the parent object's RectTransform; the Canvas sizes the root) and the
//   anchors give the anchor area: anchorMin and anchorMax are fractions of the parent's size.
//   Equal anchors pin a point; different ones stretch.
// - size = anchor area size + sizeDelta. The pivot (0..1 of the own rectangle) is the element's
//   origin: the Transform's localPosition is where the pivot sits in the parent.
// - anchoredPosition is the pivot's offset from the anchor reference point (the anchor area
//   point at the pivot's fraction). The Transform's localPosition stays the truth for the
//   position, so tweens and Transform moves just work; anchoredPosition is read from it. When the
//   parent's rectangle changes size (or anchors or pivot are set), the element keeps its
//   anchoredPosition and its localPosition follows. After a change of parent the current
//   localPosition is kept (so "reparent, then localPosition 0" places the pivot on the parent's).
// - Rotation and scale are the Transform's; they apply around the pivot.

#include <array>

#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/detail/UINode.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

class RectTransform final : public ComponentT<RectTransform> {
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() = default;
    RectTransform(const RectTransform&) = default;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);

    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);

    // The lower-left corner's offset from the lower-left anchor, and the upper-right corner's
    // from the upper-right anchor. Setting one moves that corner only.
    Vec2 offsetMin() const;
    Vec2 offsetMax() const;
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Anchors over the whole parent with no offsets.
    void Stretch();
    // Makes the element this long along the axis, whatever its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in local units around the pivot (x, y = lower-left corner).
    Rect rect() const;
    Vec2 size() const;
    // World positions of the corners: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> worldCorners() const;
    // The parent's RectTransform, or nullptr.
    RectTransform* parentRect() const;
    // The object's RectTransform, or nullptr (without a dynamic_cast).
    static RectTransform* Of(const SceneObject& object);

    // Brings localPosition up to date with a changed parent rectangle (the layout does this
    // every frame; the getters and setters above do it on their own).
    void Sync() const;
    // The interface components next to this one (for the UISystem's walks).
    const detail::UINode& uiNode() const;

private:
    Vec2 ComputeAnchorRef() const;
    Vec2 ParentSize() const;
    Vec2 ParentMin() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    // The anchor reference point the localPosition was last matched to, and for which parent.
    mutable Vec2 anchorRef_;
    mutable ObjectId refParent_;
    mutable bool refKnown_ = false;
    mutable detail::UINode node_;
};

}  // namespace engine::ui
