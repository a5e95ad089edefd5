/*
 * Starts the game from one coroutine, which gives the frame back between steps so that the loading
 * bar can move while the services come up. Build sets up the scene, Start launches the coroutine,
 * and Ran notes each step as it goes. The order carries dependencies: the profile is ready before
 * the steps that read it, and consent is dealt with before ads begin. The routine ends by handing
 * over to the game scene.
 */
#include "ui/SplashScene.h"

#include <memory>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterAnim.h"
#include "game/ProfileSettings.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "profile/CollectionManager.h"
#include "profile/ShopManager.h"
#include "profile/TimeSchedule.h"
#include "profile/User.h"
#include "board/ContentPoolable.h"
#include "ui/Loader.h"
#include "ui/PopupGDPR.h"
#include "ui/PopupManager.h"
#include "ui/Screens.h"

namespace game {

void SplashScene::Register() {
    PopupGDPR::Install();
    // The test lets Register be called again without registering the scene twice.
    if (!engine::SceneManager::IsRegistered(kScene)) engine::SceneManager::Register(kScene, Build);
}

void SplashScene::Build(engine::Scene& scene) {
    // The popups' registry and manager, for the consent popup.
    engine::SceneObject::Create("Content")->AddComponent<ContentPoolable>();
    Screens::Build(scene);
    engine::SceneObject* cam = engine::SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<engine::Camera>();
    auto* splash = engine::SceneObject::Create("SplashScene")->AddComponent<SplashScene>();
    // One camera serves both roles here, so a change made through either reference shows in both.
    splash->UICamera = engine::Ref<engine::Camera>(camera);
    splash->GameCamera = engine::Ref<engine::Camera>(camera);
    // The loader outlives its scene, so a second visit to the splash must not make another.
    if (!Loader::Instance()) Loader::Create();
}

// Both counts must be zero or less: a player with one purchase (IAP_Count 1) sees no such ads even
// without the RemoveAds item.
bool SplashScene::IsSpamAds() {
    const User& user = User::Instance();
    return user.Item(ItemID::RemoveAds) <= 0 && user.Item(ItemID::IAP_Count) <= 0;
}

void SplashScene::Start() {
    // The list is static and would otherwise still hold the steps of an earlier run.
    stepsRun.clear();
    StartRoutine(RoutineStart());
}

// The list keeps the view and not a copy of the text, so pass string literals or other text that
// lives as long as the program.
void SplashScene::Ran(std::string_view step) {
    stepsRun.push_back({step, engine::Time::frameCount()});
    engine::Log::Info("Start-up: ", step);
}

engine::Routine SplashScene::RoutineStart() {
    // 1
    theme = _theme;
    CharacterAnim::noelTheme = theme == Theme::Noel;
    currentSceneName = sceneName;
    if (Loader* loader = Loader::Instance()) loader->FakeLoading();
    engine::Application::KeepScreenOn();
    User& user = User::Instance();
    // Comes before every other service, since later steps read and write the user's items and
    // counters.
    user.Init();
    ProfileSettings::Install();
    Ran("Profile");
    co_await engine::NextFrame();

    // 2
    AudioAssistant* audio = AudioAssistant::main();
    if (!audio) audio = AudioAssistant::Create();
    if (audio) {
        audio->Init();
        // The stored toggles go in before the music starts, so a player who turned it off does not
        // hear its first moments.
        ProfileSettings::ApplyStored();
        audio->PlayMusic("Menu");
        Ran("Audio");
    }
    co_await engine::NextFrame();

    // 3
    if (ProfileSettings::Instance().initVibration) {
        ProfileSettings::Instance().InitVibration();
        Ran("Vibration");
    }
    co_await engine::NextFrame();

    // 4
    user.CountSession();
    Ran("LaunchCount");
    co_await engine::NextFrame();

    // 5
    if (user.Item(ItemID::ShowedGDPR) == 0) {
        // Shared with the popup's listener, which may outlive this frame of the routine.
        auto closed = std::make_shared<bool>(false);
        PopupManager* popups = PopupManager::Instance();
        if (popups) {
            popups->OpenPopup<PopupGDPR>(PopupID::PopupGDPR, [closed](PopupGDPR& popup) {
                popup.onClose.AddListener([closed] { *closed = true; });
            });
        }
        // Asks whether the popup is really up before waiting, because the loop below ends only
        // through its onClose; without a popup it would wait forever.
        if (popups && popups->IsPopupActive(PopupID::PopupGDPR)) {
            Ran("Consent");
            while (!*closed) co_await engine::NextFrame();
        } else {
            // Without the popup the player cannot answer; the game goes on without consent.
            engine::Log::Error("The consent popup could not be shown; the start-up goes on without it");
        }
    }
    user.SetItem(ItemID::ShowedGDPR, 1);
    // Reached only after the wait above, so ads never start while the consent popup is still open.
    if (services.InitAds) {
        services.InitAds();
        Ran("Ads");
    }
    co_await engine::NextFrame();

    // 6
    CollectionManager::Instance().Init();
    Ran("Collections");
    co_await engine::NextFrame();

    // 7
    TimeSchedule::Instance().Init();
    Ran("Schedules");
    co_await engine::NextFrame();

    // 8
    ShopManager::Instance().Init();
    Ran("Shop");
    co_await engine::NextFrame();

    // 9
    if (services.AppOpenAdWait && IsSpamAds()) {
        // Noted before the wait, so the recorded frame is the one where waiting began.
        Ran("AppOpenAd");
        co_await engine::WaitSeconds(services.AppOpenAdWait());
    }

    // 10, 11, 12
    User& profile = User::Instance();
    profile.MarkReturningTutorials();
    Ran("ReturningTutorials");
    profile.UpdateDayCounters(User::Today());
    Ran("DayCounters");
    Ran("LoadGameScene");
    // Without a loader the scene is loaded directly, so the start-up still reaches the game.
    if (Loader* loader = Loader::Instance())
        loader->LoadScene(kGameScene);
    else
        engine::SceneManager::LoadSceneAsync(kGameScene);
}

}  // namespace game
