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
// Whoever draws the frame appends drawList() to the frame's DrawList (AppendTo), so UI and world
// items sort together by sorting layer and order. Each canvas is one sorting group; group ids
// are taken from kSortGroupBase upwards.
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

    // Where the logical screen size comes from each frame (for example the display).
    void SetScreenSizeSource(std::function<Vec2()> source) { screenSource_ = std::move(source); }
    void SetScreenSize(Vec2 size);
    // Sprites of interface skeleton pictures by name (their SkeletonGraphic is drawn in the
    // canvas's order); without a lookup they are placed but not drawn here.
    void SetSpriteLookup(std::function<SpritePtr(std::string_view)> lookup) { sprites_ = std::move(lookup); }

    void BeginFrame() override;
    void LateUpdate() override;

    // Runs the layout of every canvas now.
    void Layout();
    // Builds the draw items and touch targets now (LateUpdate does it every frame).
    void Build();
    // This frame's interface draw items.
    const DrawList& drawList() const { return list_; }
    // Appends them to a frame's draw list.
    void AppendTo(DrawList& out) const;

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
    void Walk(SceneObject& obj, WalkState state, bool isRoot);
    void RouteTouch();
    // The first object from obj upwards with a component that takes presses (drags).
    static SceneObject* PressHandlerOf(SceneObject* obj);
    static SceneObject* DragHandlerOf(SceneObject* obj);
    static SceneObject* ScrollHandlerOf(SceneObject* obj);
    std::vector<Canvas*> RootCanvases() const;

    UISystemConfig config_;
    std::function<Vec2()> screenSource_;
    std::function<SpritePtr(std::string_view)> sprites_;
    DrawList list_;
    std::vector<Target> targets_;  // topmost first
    uint32_t nextGroup_ = 0;
    uint32_t nextSeq_ = 0;
    bool drawing_ = true;

    Ref<SceneObject> pressObject_;
    Ref<SceneObject> dragObject_;
    bool dragging_ = false;
    bool overUI_ = false;
    bool touchOnUI_ = false;

    static inline UISystem* current_ = nullptr;
};

}  // namespace engine::ui
