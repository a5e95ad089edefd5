#pragma once
// Touch and key input, read anywhere on the main thread (like Time).
//
// - The mouse's left button is the one touch: down this frame, held, up this frame, moved, and its
//   position in logical screen pixels (y down, the Display's logical size). Other buttons are
//   ignored. Escape (the Display's back event) is the back key.
// - The window's focus and minimise events are passed on to AppEvents (platform/AppEvents.h) as
//   they arrive.
// - Events come from the window (InputSystem's event source) or are injected (tests, the autoplay
//   bot, headless runs). They are queued and applied at the start of the next frame, and at most
//   one touch transition (down or up) and one transition per key is applied per frame: a tap
//   injected at once is down in one frame and up in the next, as a person's tap would be. Moves
//   queued before a transition are merged into its frame; events after it wait for the next.
// - Game code that must not react to touches on the interface asks
//   ui::UISystem::IsPointerOverUI() (platform/ui/UISystem.h) first.
//
//     Input::InjectTap({200, 500});   // down next frame, up the frame after
//     if (Input::TouchDown()) StartDrag(Input::TouchWorldPosition(camera));

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"
#include "platform/System.h"
#include "platform/render/CameraView.h"
#include "platform/render/Display.h"

namespace engine {

class Input {
public:
    // ---- the touch ----
    // The touch went down this frame.
    static bool TouchDown();
    // The touch is held (also in the frame it went down; not in the frame it went up).
    static bool TouchHeld();
    // The touch was released this frame.
    static bool TouchUp();
    // The position changed this frame.
    static bool TouchMoved();
    // Last known position in logical screen pixels (y down); kept while hovering and after up.
    static Vec2 touchPosition();
    // Movement this frame in logical pixels.
    static Vec2 touchDelta();
    // Where the current (or last) touch went down.
    static Vec2 touchStartPosition();
    // The touch position in world units through the camera.
    static Vec2 TouchWorldPosition(const CameraView& camera);
    // Wheel steps this frame (> 0 scrolls up).
    static float wheelDelta();

    // ---- keys (names as the Display reports them: "Space", "F1", "A") ----
    static bool KeyDown(std::string_view key);
    static bool KeyHeld(std::string_view key);
    static bool KeyUp(std::string_view key);
    // The back key (Escape) went down this frame.
    static bool BackDown();

    // ---- feeding ----
    // Queues a window event (positions in logical pixels); applied at the next frame's start.
    static void Push(const DisplayEvent& event);
    static void InjectTouchDown(Vec2 screen);
    static void InjectTouchMove(Vec2 screen);
    static void InjectTouchUp(Vec2 screen);
    // Down and up at one point (two frames).
    static void InjectTap(Vec2 screen);
    // Down at from, moves in steps (one per frame), up at to.
    static void InjectDrag(Vec2 from, Vec2 to, int steps = 8);
    static void InjectKeyDown(std::string key);
    static void InjectKeyUp(std::string key);
    // Down and up (two frames).
    static void InjectKeyPress(std::string key);
    static void InjectBack();
    // Events not yet applied.
    static size_t pendingCount();

    // Applies queued events for a new frame (the InputSystem calls it once per frame).
    static void Advance();
    // Forgets all state and queued events.
    static void Reset();
};

// Feeds Input once per frame (add it after the RenderSystem, which pumps the window, and before
// systems that read input, the UI included). Without an event source it takes the
// RenderSystem's events of the frame; with one it polls that instead, and a Quit event asks the
// engine to stop. Injected events (Input::Inject*) join either way.
class InputSystem : public System {
public:
    using EventSource = std::function<void(std::vector<DisplayEvent>&)>;
    explicit InputSystem(EventSource source = {});
    // Leaves no input behind for the next engine.
    ~InputSystem() override;
    void BeginFrame() override;
    // The return from the background comes in as a window event.
    bool RunsWhilePaused() const override { return true; }

private:
    EventSource source_;
    std::vector<DisplayEvent> buffer_;
};

}  // namespace engine
