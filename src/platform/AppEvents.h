#pragma once
// The application's life cycle as the game sees it: whether the window has the focus, whether the
// game is in the background (minimised), and a notice on every change of either.
//
// - Both start true/false (focused, not paused) and come back to that with every new engine.
// - The window's focus and minimise events reach here through the InputSystem at the start of a
//   frame; tests and the headless runs set them directly.
// - A listener hears only changes: a second "focus lost" in a row is not a notice.
// - Listeners may add or remove listeners while being called; a removed one is not called again.
// Main thread only.
//
//     int id = AppEvents::AddFocusListener([](bool hasFocus) { ... });
//     AppEvents::RemoveListener(id);

#include <functional>

namespace engine {

class AppEvents {
public:
    using Listener = std::function<void(bool)>;

    // The window has the input focus (headless: until told otherwise).
    static bool HasFocus();
    // The game is in the background: minimised, or the device sent it away.
    static bool IsPaused();

    // Called with the new focus on every change; returns an id for RemoveListener.
    static int AddFocusListener(Listener listener);
    // Called with the new pause state on every change.
    static int AddPauseListener(Listener listener);
    static void RemoveListener(int id);

    // ---- feeding ----
    static void SetFocus(bool hasFocus);
    static void SetPaused(bool paused);
    // Focused and not paused again, without notices (a new engine); listeners stay.
    static void ResetState();
};

}  // namespace engine
