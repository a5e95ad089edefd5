#pragma once
// BaseScene: the base of every scene's controller (the game screen, the splash). When the scene
// starts it asks for 60 frames a second, hands its interface camera to the popup, claim-flight
// and tutorial layers, and records itself as the current scene; when it ends it clears the event
// bus and returns every pooled object, so the next scene subscribes and emits afresh.
//
//     class GameScene : public engine::ComponentT<GameScene, BaseScene> { ... };
//     if (BaseScene::currentSceneName == SceneName::GameScene) ...
//
// The layers above (popups, claim flights, tutorial) are not known here: they fill `hooks` when
// they start, and an empty hook means that layer is not in the scene. A derived controller that
// overrides Awake, Start or OnDisable calls the base first.

#include <functional>

#include "core/Event.h"
#include "core/Singleton.h"
#include "game/SceneName.h"
#include "game/Theme.h"
#include "platform/scene/Ref.h"

namespace engine {
class Camera;
}

namespace game {

class BaseScene : public engine::ComponentT<BaseScene, Singleton<BaseScene>> {
public:
    // What the scene start and end reach in the layers above.
    struct Hooks {
        // OnSetupCamera of the popup manager, the claim-flight layer and the tutorial layer.
        std::function<void(engine::Camera* camera)> popupCamera, claimCamera, tutorialCamera;
        // TutorialManager.Init, on the start of every scene but the splash.
        std::function<void()> tutorialInit;
        // PopupManager.DisableAllPopup, when the scene ends.
        std::function<void()> disableAllPopups;
    };
    static inline Hooks hooks;

    engine::Ref<engine::Camera> UICamera;
    engine::Ref<engine::Camera> GameCamera;
    SceneName sceneName = SceneName::GameScene;
    // Raised when the scene is cleaned (its end, or CleanUp before the reward spin).
    Event<> Reset;

    static inline SceneName currentSceneName = SceneName::SplashScene;
    static inline SceneName prevSceneName = SceneName::SplashScene;
    static inline Theme theme = Theme::Normal;

    // Called by derived scenes when they are ready; nothing here.
    virtual void Init() {}
    // Before the reward spin: raises Reset, returns every pooled object, logs "Clean up scene".
    void CleanUp();

    void Start() override;
    void OnDisable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

    BaseScene() = default;
    BaseScene(const BaseScene& other);
};

}  // namespace game
