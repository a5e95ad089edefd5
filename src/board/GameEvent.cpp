/*
 * Empties the event bus by expanding its event list into one RemoveAllListeners call per event.
 */
#include "board/GameEvent.h"

namespace game {

void GameEvent::ClearDelegates() {
#define GL_CLEAR_EVENT(name, ...) name.RemoveAllListeners();
    GL_GAME_EVENTS(GL_CLEAR_EVENT)
#undef GL_CLEAR_EVENT
}

}  // namespace game
