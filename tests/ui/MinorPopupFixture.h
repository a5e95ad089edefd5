#pragma once
// The game scene with its screens, the audio player on the silent device and the settings
// switches' target, as the program starts them; taps on real elements, and a relaunch over the
// same data folder (the profile file and the stored settings read again).

#include <optional>

#include "audio/AudioAssistant.h"
#include "board/ContentPoolable.h"
#include "board/GameEvent.h"
#include "board/Slot.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/GameSceneHarness.h"
#include "game/ProfileSettings.h"
#include "platform/Engine.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/Sprites.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/UISystem.h"
#include "profile/User.h"
#include "ui/PopupManager.h"
#include "ui/Screens.h"

namespace popuptest {

class MinorPopupTest : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        game::GameScene::cheatsEnabled = true;
        engine::Sprites::LoadContent();  // the switches' pictures are checked
        game::Screens::Install();
        OpenGameScene(/*withInput=*/true, 1000);
        StartAudio();
        // The amounts a real profile starts with (the switches on).
        game::User::Instance().CheckDefaultItem();
    }
    void TearDown() override {
        CloseGameScene();
        game::Screens::Uninstall();
        game::User::Instance().SetSettingsTarget(nullptr);
        game::GameManager::hideUI = false;
        game::GameScene::cheatsEnabled = false;
        engine::Time::SetTimeScale(1);
    }

    void StartAudio() {
        audio_ = &engine_->AddSystem(engine::AudioSystem::Open(engine::AudioBackend::Silent));
        game::AudioAssistant::Create()->Init();
        game::ProfileSettings::Install();
    }

    // Quits and starts again over the same data folder, as a second launch does.
    void Relaunch() {
        using namespace game;
        GameEvent::ClearDelegates();
        ContentPoolable::KillEverything();
        engine::Input::Reset();
        engine_.reset();  // the stored settings are written as the engine shuts down
        Slot::InitAll();
        engine::Settings::Reset();
        User::Instance().userData = {};
        User::Instance().Init();
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        engine_->AddSystem(std::make_unique<engine::PhysicsSystem>());
        engine_->AddSystem(std::make_unique<engine::InputSystem>());
        engine_->AddSystem(std::make_unique<engine::ui::UISystem>());
        engine_->AddSystem(std::make_unique<engine::TweenSystem>());
        StartAudio();
        engine::SceneManager::LoadScene("GameScene");
        engine_->RunFrames(2);
    }

    // A person's tap in the middle of an element, then frames until it is delivered.
    template <class T>
    void Tap(const engine::Ref<T>& element) {
        ASSERT_TRUE(element.Get());
        auto* rt = element->gameObject().template GetComponent<engine::ui::RectTransform>();
        ASSERT_TRUE(rt);
        std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*rt);
        ASSERT_TRUE(r);
        engine::Input::InjectTap({r->x + r->w / 2, r->y + r->h / 2});
        engine_->RunFrames(4);
    }
    // Frames until an opening's clip has played (headless frames are 1/60 s of real time).
    void Settle() { engine_->RunFrames(45); }

    template <class T>
    T* Showing(game::PopupID id) {
        game::PopupManager* m = game::PopupManager::Instance();
        if (!m || m->showingPopup() != id) return nullptr;
        return dynamic_cast<T*>(m->GetPopup(id));
    }

    engine::AudioSystem* audio_ = nullptr;
};

}  // namespace popuptest
