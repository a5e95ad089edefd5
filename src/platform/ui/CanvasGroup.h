#pragma once
// CanvasGroup: settings for a whole subtree of the interface. alpha multiplies the alpha of
// everything below; interactable false makes every control below ignore touches (they still
// block them); blocksRaycasts false lets touches pass through the subtree to what lies behind.
// ignoreParentGroups starts afresh from this group.

#include "platform/scene/Component.h"

namespace engine::ui {

class CanvasGroup : public ComponentT<CanvasGroup> {
public:
    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup&) = default;

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// RectMask2D: nothing below this element is drawn or touched outside its rectangle (a scroll
// list's viewport). Clips are axis-aligned in screen space.
class RectMask2D : public ComponentT<RectMask2D> {
public:
    RectMask2D() = default;
    RectMask2D(const RectMask2D&) = default;
};

}  // namespace engine::ui
