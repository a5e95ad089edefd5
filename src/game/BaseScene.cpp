/*
 * Runs what each scene does at its start and at its end. The static hooks carry calls up to layers
 * this code does not know, and an unset hook is skipped.
 */
#include "game/BaseScene.h"

#include "board/ContentPoolable.h"
#include "board/GameEvent.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/render/Camera.h"

namespace game {

// Reset is left out of the initialiser list, so a copy starts with no listeners.
BaseScene::BaseScene(const BaseScene& other)
    : ComponentT(other), UICamera(other.UICamera), GameCamera(other.GameCamera), sceneName(other.sceneName) {}

void BaseScene::Start() {
    engine::Time::SetTargetFrameRate(60);
    engine::Camera* camera = UICamera.Get();
    for (const auto& setup : {hooks.popupCamera, hooks.claimCamera, hooks.tutorialCamera})
        if (setup) setup(camera);
    currentSceneName = sceneName;
    engine::Time::SetTimeScale(1);
    if (sceneName != SceneName::SplashScene && hooks.tutorialInit) hooks.tutorialInit();
}

void BaseScene::OnDisable() {
    GameEvent::ClearDelegates();
    // Raised before the kill, so listeners still find the pooled objects in play.
    Reset.Invoke();
    ContentPoolable::KillEverything();
    if (hooks.disableAllPopups) hooks.disableAllPopups();
}

void BaseScene::CleanUp() {
    Reset.Invoke();
    ContentPoolable::KillEverything();
    engine::Log::Info("Clean up scene");
}

void BaseScene::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(UICamera);
    remap.Remap(GameCamera);
}

}  // namespace game
