/*
 * Start passes the whole owning scene object, not just this component.
 */
#include "core/DontDestroy.h"

#include "platform/scene/SceneManager.h"

namespace game {

void DontDestroy::Start() {
    engine::SceneManager::DontDestroyOnLoad(gameObject());
}

}  // namespace game
