/*
 * Collects touch, key, back and wheel events in queues and turns them into one fixed set of
 * answers per frame. InputSystem::BeginFrame pushes the frame's events and then calls Advance(),
 * which takes as much from the queues as one frame may show. The getters read that result,
 * unchanged until the next Advance() or Reset(). Quit, focus and minimise events skip the queues
 * and act as soon as they are pushed. All of it lives in one static State, shared by every caller.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <deque>
#include <set>
#include <utility>

#include "platform/AppEvents.h"
#include "platform/Engine.h"
#include "platform/render/RenderSystem.h"

namespace engine {

namespace {

struct KeyEvent {
    std::string key;
    bool down;
};

// Break ends a frame's intake of touch events (injected drags move once per frame).
enum class PointerKind : uint8_t { Move, Down, Up, Break };
struct PointerEvent {
    PointerKind kind;
    Vec2 position;
};

// The queue fields fill up between frames; the others are the current frame's answers. Of those,
// held, position, start and keysHeld carry over from frame to frame, while the rest are worked out
// anew by each Advance().
struct State {
    std::deque<PointerEvent> pointerQueue;  // in order
    std::deque<KeyEvent> keyQueue;
    bool backQueued = false;
    float wheelQueued = 0;

    bool down = false, held = false, up = false, moved = false;
    Vec2 position, delta, start;
    float wheel = 0;
    bool back = false;
    // std::less<> lets contains() search with a string_view without building a string.
    std::set<std::string, std::less<>> keysHeld, keysDown, keysUp;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

bool Input::TouchDown() { return S().down; }
bool Input::TouchHeld() { return S().held; }
bool Input::TouchUp() { return S().up; }
bool Input::TouchMoved() { return S().moved; }
Vec2 Input::touchPosition() { return S().position; }
Vec2 Input::touchDelta() { return S().delta; }
Vec2 Input::touchStartPosition() { return S().start; }
Vec2 Input::TouchWorldPosition(const CameraView& camera) { return camera.ScreenToWorld(S().position); }
float Input::wheelDelta() { return S().wheel; }

bool Input::KeyDown(std::string_view key) { return S().keysDown.contains(key); }
bool Input::KeyHeld(std::string_view key) { return S().keysHeld.contains(key); }
bool Input::KeyUp(std::string_view key) { return S().keysUp.contains(key); }
bool Input::BackDown() { return S().back; }

void Input::Push(const DisplayEvent& e) {
    State& s = S();
    switch (e.type) {
        case DisplayEventType::PointerMove:
            s.pointerQueue.push_back({PointerKind::Move, e.position});
            break;
        case DisplayEventType::PointerDown:
        case DisplayEventType::PointerUp:
            // Only the left button is the touch; 0 counts as left for hand-made events.
            if (e.button <= 1) {
                bool down = e.type == DisplayEventType::PointerDown;
                s.pointerQueue.push_back({down ? PointerKind::Down : PointerKind::Up, e.position});
            }
            break;
        case DisplayEventType::KeyDown:
            s.keyQueue.push_back({e.key, true});
            break;
        case DisplayEventType::KeyUp:
            s.keyQueue.push_back({e.key, false});
            break;
        case DisplayEventType::Back:
            s.backQueued = true;
            break;
        case DisplayEventType::Wheel:
            // Wheel steps add up, so several events before one Advance() reach the game as one
            // sum.
            s.wheelQueued += e.wheel;
            break;
        case DisplayEventType::Quit:
            if (Engine* eng = Engine::TryCurrent()) eng->Quit();
            break;
        case DisplayEventType::FocusGained:
        case DisplayEventType::FocusLost:
            AppEvents::SetFocus(e.type == DisplayEventType::FocusGained);
            break;
        case DisplayEventType::Minimized:
        case DisplayEventType::Restored:
            AppEvents::SetPaused(e.type == DisplayEventType::Minimized);
            break;
        default:
            break;
    }
}

void Input::InjectTouchDown(Vec2 p) { Push({DisplayEventType::PointerDown, p, 1, 0, {}}); }
void Input::InjectTouchMove(Vec2 p) { Push({DisplayEventType::PointerMove, p, 0, 0, {}}); }
void Input::InjectTouchUp(Vec2 p) { Push({DisplayEventType::PointerUp, p, 1, 0, {}}); }

void Input::InjectTap(Vec2 p) {
    InjectTouchDown(p);
    InjectTouchUp(p);
}

void Input::InjectDrag(Vec2 from, Vec2 to, int steps) {
    steps = std::max(1, steps);
    InjectTouchDown(from);
    for (int i = 1; i <= steps; ++i) {
        // Pushed straight into the queue because a DisplayEvent has no type for a Break. Without
        // these markers Advance() would merge all the moves into one frame.
        S().pointerQueue.push_back({PointerKind::Break, {}});
        // From (0,0) to (80,0) in 8 steps the moves land on x = 10, 20, ... 80. With the down and
        // the up in frames of their own, that drag takes 10 frames.
        InjectTouchMove(Lerp(from, to, static_cast<float>(i) / steps));
    }
    S().pointerQueue.push_back({PointerKind::Break, {}});
    InjectTouchUp(to);
}

void Input::InjectKeyDown(std::string key) { S().keyQueue.push_back({std::move(key), true}); }
void Input::InjectKeyUp(std::string key) { S().keyQueue.push_back({std::move(key), false}); }
void Input::InjectKeyPress(std::string key) {
    InjectKeyDown(key);
    InjectKeyUp(std::move(key));
}
void Input::InjectBack() { S().backQueued = true; }

size_t Input::pendingCount() {
    const State& s = S();
    size_t n = s.keyQueue.size() + (s.backQueued ? 1 : 0);
    for (const auto& e : s.pointerQueue) {
        // A Break carries no input of its own, so an 8-step drag counts as 10 events: down, 8
        // moves, up.
        if (e.kind != PointerKind::Break) ++n;
    }
    return n;
}

void Input::Advance() {
    State& s = S();
    s.down = s.up = s.moved = false;
    s.delta = {};
    s.keysDown.clear();
    s.keysUp.clear();
    // Takes the value and clears the queued one in a single step, so one back press shows in one
    // frame only. Two presses queued for the same frame count as one.
    s.back = std::exchange(s.backQueued, false);
    s.wheel = std::exchange(s.wheelQueued, 0.0f);

    // Kept so that delta covers all moves merged into this frame, and so that a Break can tell
    // whether the frame has moved yet.
    Vec2 before = s.position;
    while (!s.pointerQueue.empty()) {
        PointerEvent e = s.pointerQueue.front();
        if (e.kind == PointerKind::Break) {
            s.pointerQueue.pop_front();
            // A Break ends the frame only if something has happened in it. In a drag whose start
            // and end are the same point, the moves change nothing, so their Breaks are skipped
            // and the up follows in the frame after the down.
            if (s.position != before || s.down || s.up) break;
            continue;
        }
        // Checked before the event is taken, so it stays at the front for the next frame. For a
        // tap, the first frame applies the down and stops at the up; the second applies the up.
        if (s.down || s.up) break;  // a transition ends the frame's intake
        if (e.kind == PointerKind::Down) {
            // A second down while held, or an up without a down, makes no transition; only its
            // position is used.
            if (!s.held) {
                s.down = s.held = true;
                s.start = e.position;
            }
        } else if (e.kind == PointerKind::Up) {
            if (s.held) {
                s.up = true;
                s.held = false;
            }
        }
        s.position = e.position;
        s.pointerQueue.pop_front();
    }
    // Measured from the last known position, hovering included: a press at (200,500) after
    // (100,100) gives a delta of (100,400) in its down frame.
    s.delta = s.position - before;
    s.moved = s.delta != Vec2{};

    std::set<std::string, std::less<>> touched;
    while (!s.keyQueue.empty()) {
        KeyEvent& k = s.keyQueue.front();
        // Stops the whole queue, not just this key, so the order across keys is kept. With A down,
        // A up, B down queued, the first frame gets A down and the second gets A up and B down.
        if (touched.contains(k.key)) break;  // this key already changed in this frame
        touched.insert(k.key);
        if (k.down) {
            // insert() reports whether the key was new, so the repeated downs of a held key do not
            // raise KeyDown again.
            if (s.keysHeld.insert(k.key).second) s.keysDown.insert(k.key);
        } else if (s.keysHeld.erase(k.key) > 0) {
            s.keysUp.insert(k.key);
        }
        s.keyQueue.pop_front();
    }
}

void Input::Reset() { S() = State{}; }

InputSystem::InputSystem(EventSource source) : source_(std::move(source)) {
    // Drops events injected before the system was created; inject after adding it.
    Input::Reset();
    AppEvents::ResetState();
}

InputSystem::~InputSystem() { Input::Reset(); }

void InputSystem::BeginFrame() {
    if (source_) {
        buffer_.clear();
        source_(buffer_);
        for (const DisplayEvent& e : buffer_) Input::Push(e);
    } else if (RenderSystem* render = RenderSystem::Current()) {
        // The render system pumps the window (and takes injected events) before us.
        for (const DisplayEvent& e : render->events()) {
            // A Quit in the render system's list is not acted on here; only one from the system's
            // own source, or pushed directly, reaches Engine::Quit().
            if (e.type != DisplayEventType::Quit) Input::Push(e);
        }
    }
    // Runs even when no events came in: it clears the last frame's down and up flags and moves
    // injected events along.
    Input::Advance();
}

}  // namespace engine
