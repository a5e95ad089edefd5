#pragma once
// UISystem: lays out, draws and routes touches for every enabled root Canvas. Add it after the
// InputSystem (it reads the touch the InputSystem applied this frame):
//
//     eng.AddSystem(std::make_unique<engine::InputSystem>(...));
//     auto& ui = eng.AddSystem(std::make_unique<engine::ui::UISystem>());
//
// Each frame:
//   BeginFrame  layout and touch targets, then the touch: the topmost raycast target under it
//               (canvases by sorting layer and order, then hierarchy order; canvas groups that
//               do not block are skipped; masks clip) decides which control gets down / up /
//               click / drag.
//   LateUpdate  layout again (after the game's changes), then the frame's draw items.
// The RenderSystem draws each root canvas where it meets it in the tree (Canvas is a Drawable):
// the canvas's items are made on the first draw of a frame, so headless runs that draw no frame
// pay only for layout and touches. Each canvas is one sorting group (ids from kSortGroupBase up),
// so interface and world items sort together by sorting layer and order. Interface skeleton
// pictures (SkeletonGraphic) under a canvas are laid out and drawn in the canvas's order.
// Without a RenderSystem, set the screen size yourself and draw drawList().
//
// Board input asks IsPointerOverUI() (or IsTouchOnUI() for the touch in progress) so that a
// touch on the interface does not reach the world.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/System.h"
#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace engine::ui {

class Canvas;
class RectTransform;
class Selectable;

struct UISystemConfig {
    Vec2 screenSize{450, 975};  // logical pixels (used until a size source is set)
    float dragThreshold = 8;    // logical pixels a touch moves before it becomes a drag
};

class UISystem : public System {
public:
    static constexpr uint32_t kSortGroupBase = 0xC0000000u;

    explicit UISystem(UISystemConfig config = {});
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The running UI system (the last one made), or nullptr.
    static UISystem* current() { return current_; }

    // The logical screen size comes from the RenderSystem's display (Screen), else from the
    // config; a fixed size set here wins over both.
    void SetScreenSize(Vec2 size);
    // Sprites of interface skeleton pictures by name (default: the shared Sprites atlas).
    void SetSpriteLookup(std::function<SpritePtr(std::string_view)> lookup) { sprites_ = std::move(lookup); }

    void BeginFrame() override;
    void LateUpdate() override;

    // Runs the layout of every canvas now.
    void Layout();
    // Builds the draw items and touch targets now.
    void Build();
    // This frame's interface draw items (made now if they are not yet).
    const DrawList& drawList();
    // Appends them all, or one root canvas's, to a frame's draw list.
    void AppendTo(DrawList& out);
    void AppendCanvas(const Canvas& canvas, DrawList& out);

    // The object of the topmost touch target under the screen point, or nullptr.
    SceneObject* Raycast(Vec2 screen) const;
    // Whether the touch position is over the interface (a touch target) now.
    static bool IsPointerOverUI();
    // Whether the touch in progress (or the last one) went down on the interface.
    static bool IsTouchOnUI();

    // Lays out one element and everything below it now (after adding cells to a grid).
    static void RebuildLayout(RectTransform& rt);

    // Canvases register themselves while enabled.
    static void RegisterCanvas(Canvas& canvas);
    static void UnregisterCanvas(Canvas& canvas);

private:
    struct Target {
        Ref<SceneObject> object;
        Mat3 fromScreen;  // screen -> the element's local units
        Rect rect;
        std::optional<Rect> clip;
        int layer, order;
        uint32_t groupSeq, seq;
    };
    struct WalkState;
    void Build(bool draw);
    void EnsureBuilt();
    static void Append(const DrawList& from, uint32_t begin, uint32_t end, DrawList& out);
    void Walk(SceneObject& obj, WalkState state, bool isRoot);
    void RouteTouch();
    // The first object from obj upwards with a component that takes presses (drags).
    static SceneObject* PressHandlerOf(SceneObject* obj);
    static SceneObject* DragHandlerOf(SceneObject* obj);
    static SceneObject* ScrollHandlerOf(SceneObject* obj);
    std::vector<Canvas*> RootCanvases() const;

    UISystemConfig config_;
    bool fixedScreen_ = false;
    std::function<SpritePtr(std::string_view)> sprites_;
    DrawList list_;
    std::vector<Target> targets_;  // topmost first
    uint32_t nextGroup_ = 0;
    uint32_t nextSeq_ = 0;
    bool drawing_ = true;
    int64_t builtFrame_ = -1;  // frame whose draw items list_ holds (-1: stale)
    struct CanvasRange {
        Ref<Canvas> canvas;
        uint32_t begin, end;
    };
    std::vector<CanvasRange> ranges_;

    Ref<SceneObject> pressObject_;
    Ref<SceneObject> dragObject_;
    bool dragging_ = false;
    bool overUI_ = false;
    bool touchOnUI_ = false;

    static inline UISystem* current_ = nullptr;
};

}  // namespace engine::ui
