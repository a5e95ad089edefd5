#pragma once
// The interface components of one object, looked up once and kept until the object's component
// list changes (checked by component ids, so a component freed and another made at the same
// address is noticed). The layout and drawing walks run every frame over every element; this
// keeps them free of type look-ups.

#include <vector>

#include "platform/scene/Object.h"

namespace engine {
class SceneObject;
class SkeletonGraphic;
}  // namespace engine

namespace engine::ui {

class Canvas;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class GridLayoutGroup;
class RectMask2D;
class RectTransform;
class Selectable;
class Slider;

namespace detail {

struct UINode {
    std::vector<ObjectId> ids;  // the components these were taken from, in order
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    std::vector<CanvasGroup*> groups;
    Selectable* selectable = nullptr;
    std::vector<Graphic*> graphics;
    SkeletonGraphic* skeleton = nullptr;
    RectMask2D* mask = nullptr;
    ContentSizeFitter* fitter = nullptr;
    Slider* slider = nullptr;
    GridLayoutGroup* grid = nullptr;

    // Brings the lists up to date with the object's components.
    void Refresh(const SceneObject& object);
};

}  // namespace detail
}  // namespace engine::ui
