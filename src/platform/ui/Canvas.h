#pragma once
// Canvas: the root of an interface tree, drawn in screen space.
//
// - The canvas scales a reference resolution (450 x 975 by default) to the screen: the scale
//   factor blends the width and height ratios (matchWidthOrHeight 0 = width, 1 = height), so the
//   canvas is screen size / scale factor canvas units large. Children lay out inside it.
// - ScreenSpaceCamera: the canvas covers the camera's view and its objects have true world
//   positions under that camera (a UI icon can fly to or from a unit on the board).
//   ScreenSpaceOverlay: no camera; world positions are screen pixels, y up, origin bottom-left.
// - Drawing: the whole tree is one sorting group on sortingLayerName / sortingOrder, drawn in
//   hierarchy order. A nested canvas with overrideSorting forms its own group; without it, it is
//   part of its parent canvas.
// - Touches go to canvases from the top of the drawing order down (see UISystem).
// - The RenderSystem draws a root canvas where it meets it in the tree (the canvas is a
//   Drawable); the UISystem has laid the tree out and made its items.
// The canvas adds its RectTransform when it wakes and sets it (and its Transform) every frame.

#include <optional>
#include <string>

#include "platform/Math.h"
#include "platform/render/CameraView.h"
#include "platform/render/Drawable.h"
#include "platform/scene/Component.h"

namespace engine {
class Camera;
}

namespace engine::ui {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public ComponentT<Canvas>, public Drawable {
public:
    Canvas() = default;
    Canvas(const Canvas&) = default;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Vec2 referenceResolution{450, 975};
    float matchWidthOrHeight = 0.5f;
    std::string sortingLayerName = "UI";
    int sortingOrder = 0;
    // For nested canvases: draw as a group of its own on the sorting layer and order above.
    bool overrideSorting = false;
    float planeDistance = 100;  // the canvas object's z in camera mode

    // The camera a ScreenSpaceCamera canvas covers: a camera component (followed as it moves and
    // zooms; once it is destroyed the canvas keeps its last view) or a fixed view.
    void SetWorldCamera(Camera& camera);
    void SetWorldCamera(const CameraView& camera);
    void ClearWorldCamera();
    std::optional<CameraView> worldCamera() const;

    // Logical screen size every canvas covers (the UISystem keeps it up to date).
    static Vec2 screenSize() { return screenSize_; }
    static void SetScreenSize(Vec2 size) { screenSize_ = size; }

    // The top canvas of this tree (itself when it is a root).
    Canvas& rootCanvas() const;
    bool isRootCanvas() const;
    // The canvas whose sorting this one draws with (itself when root or overriding).
    const Canvas& sortingCanvas() const;
    int sortingLayer() const;
    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The screen rectangle (logical pixels, y down) the canvas covers.
    Rect pixelRect() const;
    // Canvas units of the root (y up, origin at the centre) -> logical screen pixels (y down).
    Mat3 CanvasToScreen() const;
    // World position -> logical screen pixels, through the camera or the overlay mapping.
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;

    RectTransform& rectTransform() const;

    // Places a root canvas over the screen (the UISystem calls it every frame).
    void UpdatePlacement();

    // The RenderSystem's call: a root canvas adds its whole tree's items (built by the UISystem).
    void Draw(DrawList& list, const DrawContext& context) const override;

    void RemapRefs(const RefRemap& remap) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // The last factor with the inputs it came from: placing labels asks every frame, and the
    // logarithms cost more than the rest of a placement.
    struct ScaleMemo {
        float w = -1, h = -1, refX = 0, refY = 0, match = 0, factor = 1;
    };
    mutable ScaleMemo scaleMemo_;
    std::optional<CameraView> worldCamera_;
    Ref<Camera> cameraComponent_;
    static inline Vec2 screenSize_{450, 975};
};

}  // namespace engine::ui
