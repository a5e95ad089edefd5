/*
 * Folds the engine's focus and background notices into one stored flag and one event, the latest
 * notice deciding the value.
 */
#include "services/AppFocusManager.h"

#include "platform/AppEvents.h"

namespace game {

Event<bool>& AppFocusManager::AppPaused() {
    static Event<bool> event;
    return event;
}

void AppFocusManager::SetIsPaused(bool paused) {
    isPaused_ = paused;
    AppPaused().Invoke(paused);
}

void AppFocusManager::Install() {
    if (focusListener_) return;
    // Having the focus is the opposite of being paused, hence the negation.
    focusListener_ = engine::AppEvents::AddFocusListener([](bool hasFocus) { SetIsPaused(!hasFocus); });
    pauseListener_ = engine::AppEvents::AddPauseListener([](bool paused) { SetIsPaused(paused); });
}

void AppFocusManager::Uninstall() {
    engine::AppEvents::RemoveListener(focusListener_);
    engine::AppEvents::RemoveListener(pauseListener_);
    // Zero ids let a later Install register again.
    focusListener_ = pauseListener_ = 0;
    isPaused_ = false;
}

}  // namespace game
