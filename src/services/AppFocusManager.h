#pragma once
// AppFocusManager: the engine's focus and background notices as one event, AppPaused, that the
// daily schedules listen to. Losing the focus and then going to the background raises it twice
// with the same value, as both notices say the game is paused.
//
//     AppFocusManager::Install();
//     AppFocusManager::AppPaused().AddListener(this, "pause", [](bool paused) { ... });

#include "core/Event.h"

namespace game {

class AppFocusManager {
public:
    static Event<bool>& AppPaused();
    static bool isPaused() { return isPaused_; }
    // Stores the value and raises AppPaused with it.
    static void SetIsPaused(bool paused);

    // Listens to the engine's notices (once; a second call does nothing).
    static void Install();
    static void Uninstall();

private:
    static inline bool isPaused_ = false;
    static inline int focusListener_ = 0, pauseListener_ = 0;
};

}  // namespace game
