#pragma once
// SplashScene: the first scene. Its start routine starts the game one step per frame, in this
// order, behind the loader's creeping bar, and then loads the game scene:
//
//   1 Profile        theme, current scene, the fake loading bar, screen kept on, User::Init and
//                    the profile's settings target (the toggles reach the audio from now on)
//   2 Audio          the audio player's Init, the profile's toggles applied, music "Menu"
//   3 Vibration      the vibration manager's Init (services.InitVibration)
//   4 LaunchCount    sessionCount + 1, saved
//   5 Consent        on the first launch (ShowedGDPR 0) the consent popup, waited on every frame
//                    until it closes; then ShowedGDPR = 1 and the ads controller's Init
//                    (services.InitAds)
//   6 Collections    CollectionManager::Init
//   7 Schedules      TimeSchedule::Init
//   8 Shop           ShopManager::Init
//   9 AppOpenAd      while ads are shown to this player, wait services.AppOpenAdWait() seconds
//                    of game time for the app-open ad
//  10 ReturningTutorials, 11 DayCounters, 12 LoadGameScene (through the loader), in one frame.
//
// The services of steps 3, 5 (ads) and 9 live in layers the splash does not reach; their
// owners fill `services` at start-up. An empty hook is a service the game does not have yet:
// its step does nothing, but keeps its frame, so the order and timing stay when it arrives.
// stepsRun lists what ran, with its frame, for the log and for tests ("Consent" when the popup
// was shown). A consent popup that cannot be shown (no template) is logged, and the start goes on.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "game/BaseScene.h"

namespace engine {
class Scene;
}

namespace game {

class SplashScene : public engine::ComponentT<SplashScene, BaseScene> {
public:
    static constexpr const char* kScene = "SplashScene";
    static constexpr const char* kGameScene = "GameScene";

    struct Services {
        std::function<void()> InitAds;        // AdsManager.Init, once consent is settled
        // The app-open ad's wait (the remote wait_aoa, 6 by default); empty: no app-open ads.
        std::function<float()> AppOpenAdWait;
    };
    static inline Services services;

    struct StepRun {
        std::string_view step;
        int64_t frame;
    };
    // The steps of the last start routine, in the order they ran.
    static inline std::vector<StepRun> stepsRun;

    // The theme of this build.
    Theme _theme = Theme::Normal;

    // Registers the scene "SplashScene" and the consent popup's template.
    static void Register();
    // The scene: its camera, the controller, the loader (made once, kept across scenes) and the
    // popups the consent needs.
    static void Build(engine::Scene& scene);

    // Ads are shown to this player: no RemoveAds item and nothing bought in the store.
    static bool IsSpamAds();

    // Replaces the scene base's start with the start routine.
    void Start() override;
    engine::Routine RoutineStart();

    SplashScene() { sceneName = SceneName::SplashScene; }
    SplashScene(const SplashScene&) = default;

private:
    void Ran(std::string_view step);
};

}  // namespace game
