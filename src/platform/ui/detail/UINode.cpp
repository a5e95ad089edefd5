/*
 * Caches typed pointers to one object's live components. Refresh first compares component ids, and
 * on a mismatch empties the node and fills it again from scratch.
 */
#include "platform/ui/detail/UINode.h"

#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"

namespace engine::ui::detail {

void UINode::Refresh(const SceneObject& object) {
    size_t n = object.componentCount();
    size_t k = 0;
    bool same = true;
    for (size_t i = 0; same && i < n; ++i) {
        const Component* c = object.GetComponentAt(i);
        if (!c->IsAlive()) continue;  // destroyed this frame: no longer part of the element
        same = k < ids.size() && ids[k] == c->id();
        ++k;
    }
    // The count test catches components lost from the end: with ids 4, 7, 9 stored and only 4, 7
    // alive, every comparison matches but k is 2, not 3, so the node is rebuilt.
    if (same && k == ids.size()) return;
    *this = UINode{};
    for (size_t i = 0; i < n; ++i) {
        Component* c = object.GetComponentAt(i);
        if (!c->IsAlive()) continue;
        // Ids of components that match no type below are stored too, because the check above
        // counts every live one.
        ids.push_back(c->id());
        // Single pointers keep the first match in component order, while groups and graphics
        // collect all matches.
        if (auto* p = dynamic_cast<RectTransform*>(c); p && !rect) rect = p;
        if (auto* p = dynamic_cast<Canvas*>(c); p && !canvas) canvas = p;
        if (auto* p = dynamic_cast<CanvasGroup*>(c)) groups.push_back(p);
        if (auto* p = dynamic_cast<Selectable*>(c); p && !selectable) selectable = p;
        if (auto* p = dynamic_cast<Graphic*>(c)) graphics.push_back(p);
        if (auto* p = dynamic_cast<SkeletonGraphic*>(c); p && !skeleton) skeleton = p;
        if (auto* p = dynamic_cast<RectMask2D*>(c); p && !mask) mask = p;
        if (auto* p = dynamic_cast<ContentSizeFitter*>(c); p && !fitter) fitter = p;
        if (auto* p = dynamic_cast<Slider*>(c); p && !slider) slider = p;
        if (auto* p = dynamic_cast<GridLayoutGroup*>(c); p && !grid) grid = p;
    }
}

}  // namespace engine::ui::detail
