#pragma once
// DebugPanel: the debug options (DebugOptions.h) in a Dear ImGui window drawn over the game, in
// the window and in the headless software renderer alike (so a screenshot shows it). F1 opens
// and closes it; so does the window's close box.
//
//     engine.AddSystem(RenderSystem::Create(...));
//     engine.AddSystem(std::make_unique<DebugPanel>());   // after the render system,
//     engine.AddSystem(std::make_unique<InputSystem>());  // before the input system
//
// - Input: the panel reads the frame's window events (and events injected into the render
//   system). A press that starts over its window, and everything until that press is released,
//   is the panel's: the game never sees it. Presses elsewhere, and a touch the game already
//   holds, go to the game as before. While a text field of the panel has the keyboard, keys are
//   the panel's too (so typing a level does not start the battle).
// - Like the game's touch, at most one button transition reaches the panel per frame, so a tap
//   injected in one go is a press in one frame and a release in the next.
// - Options run from inside the frame's late update, outside any traversal of the scene tree.
// One panel at a time (Dear ImGui keeps one context). Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/System.h"
#include "platform/render/Display.h"

namespace engine {

class DebugPanel : public System {
public:
    static constexpr const char* kToggleKey = "F1";

    DebugPanel();
    ~DebugPanel() override;
    DebugPanel(const DebugPanel&) = delete;
    DebugPanel& operator=(const DebugPanel&) = delete;

    // The panel of the running engine, or null.
    static DebugPanel* Current() { return current_; }

    bool isOpen() const { return open_; }
    void SetOpen(bool open);

    // The panel's window last frame, in logical pixels; empty while closed.
    std::optional<Rect> windowRect() const;
    // Where an option (by name) was drawn last frame, in logical pixels; empty when it was not
    // drawn (closed, its category folded, scrolled away).
    std::optional<Rect> OptionRect(std::string_view name) const;

    void BeginFrame() override;
    void Update() override;
    void LateUpdate() override;

private:
    void TakeEvents();
    void FeedQueued();
    // The window; returns what the clicks asked for, to run once the frame is built.
    std::vector<std::function<void()>> Build(bool& keepOpen);
    void DrawOverlay();
    bool OverWindow(Vec2 logical) const;

    static inline DebugPanel* current_ = nullptr;
    bool open_ = false;
    bool backendReady_ = false;
    bool framed_ = false;      // draw data of this frame exists
    bool panelOwnsMouse_ = false;
    bool gameOwnsTouch_ = false;
    bool wantsKeyboard_ = false;
    std::optional<Rect> window_;  // device pixels
    std::unordered_map<std::string, Rect> optionRects_;  // device pixels
    std::vector<DisplayEvent> queue_;
};

}  // namespace engine
