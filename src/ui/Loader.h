#pragma once
// Loader: the loading screen that covers every scene change, kept across scenes. In the splash it
// shows a progress bar that creeps to 0.8 while the services start ("Loading", "Loading.", ...),
// and runs to the end once the game scene has loaded; later loads only fade the cover away.
//
//     Loader::Instance()->FakeLoading();           // splash: the bar and the running text
//     Loader::Instance()->LoadScene("GameScene");  // cover, load in the background, uncover
//
// The cover takes every touch while it is up, so nothing under a half-shown scene is tapped.
// Fades and the bar's last move run on real time (any time scale); the creeping bar and the text
// on game time.

#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "game/SceneName.h"
#include "platform/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class CanvasGroup;
class Slider;
class Text;
}  // namespace engine::ui

namespace game {

class Loader : public engine::ComponentT<Loader, Singleton<Loader>> {
public:
    // Drawn on "UI" over the scenes' screens (order 0) and under the popups (20), so the
    // consent popup of the splash shows and takes touches over it; a scene's popups are put
    // away when it ends, so nothing of the old scene shows over a load.
    static constexpr int kSortingOrder = 10;
    // The creeping bar: to kFakeProgress in kFakeSeconds of game time.
    static constexpr float kFakeProgress = 0.8f;
    static constexpr float kFakeSeconds = 3;
    // After the splash: the bar to 1 in kFinishSeconds, then the cover fades in kSplashFadeSeconds
    // (real time). Other loads fade the cover in kFadeSeconds.
    static constexpr float kFinishSeconds = 1;
    static constexpr float kSplashFadeSeconds = 0.5f;
    static constexpr float kFadeSeconds = 1;
    // The running text ends after this many steps.
    static constexpr int kTextSteps = 1000;

    engine::Ref<engine::ui::CanvasGroup> splashBG;
    engine::Ref<engine::SceneObject> objProgress;
    engine::Ref<engine::ui::Slider> slider;
    engine::Ref<engine::ui::Text> txtLoading;
    engine::RoutineHandle txtLoadingRoutine;
    float txtLoadingDelay = 0.2f;

    // The loader of the process, made on first use: a root kept across scene loads, covering the
    // screen. Needs a current engine.
    static Loader* Create();

    // Shows the bar and lets it creep towards kFakeProgress; starts the running text.
    void FakeLoading();
    // Covers the screen and loads the scene in the background (see above). False (an error line)
    // when no scene of that name is registered; the loader then stays as it was.
    bool LoadScene(std::string_view sceneName);
    // Whether the cover is up (a load or the splash is running).
    bool isShowing() const;
    // The scene is the current one and no cover lies over it: a player can touch it.
    static bool IsSceneReady(SceneName scene);

    engine::Routine IE_TextLoading();
    engine::Routine RoutineLoadScene(std::string sceneName);

    void OnEnable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine MoveSlider(float to, float seconds, bool realTime);
    engine::Routine FadeCover(float seconds);
    engine::RoutineHandle fakeRoutine_;
};

}  // namespace game
