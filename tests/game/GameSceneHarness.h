/*
 * Gives a test a running game scene and takes it down again. A fixture calls OpenGameScene in its
 * set-up and CloseGameScene in its tear-down, and the test runs frames through engine_ in between.
 * Opening redirects the files first, then creates the engine, then replaces the profile data, and
 * loads the scene last because the board is built from that data. Closing drops listeners and
 * pooled objects while the engine still lives, then the engine, then the folder.
 */
#pragma once
// The game scene as the program opens it, headless: physics, touch input (optional), the
// interface and tweens, a new profile with some gold in a private data folder, and two frames run
// so the board of PlayingLevel stands. Close() puts every global back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "game/GameManager.h"
#include "game/GameSceneSetup.h"
#include "board/GridCreator.h"
#include "board/Slot.h"
#include "board/ContentPoolable.h"
#include "board/GameEvent.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/scene/SceneManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "profile/CollectionManager.h"
#include "profile/ShopManager.h"
#include "profile/User.h"

namespace scenetest {

// Base can be replaced, for example by a parameterised test class, whose slashed test names
// OpenGameScene turns into a valid folder name.
template <class Base = ::testing::Test>
class GameSceneHarness : public Base {
protected:
    void OpenGameScene(bool withInput, int32_t gold) {
        using namespace game;
        engine::Log::SetStderr(false);
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');  // parameterised names carry a slash
        // The process number and test name keep tests that run at the same time out of each
        // other's folder.
        dir_ = std::filesystem::temp_directory_path() / ("gl_scene_" + std::to_string(getpid()) + "_" + test);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::DataFolder::SetOverride(dir_);
        engine::Settings::UseFile(dir_ / "settings.json");
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        engine_->AddSystem(std::make_unique<engine::PhysicsSystem>());
        if (withInput) engine_->AddSystem(std::make_unique<engine::InputSystem>());
        engine_->AddSystem(std::make_unique<engine::ui::UISystem>());
        engine_->AddSystem(std::make_unique<engine::TweenSystem>());
        User& user = User::Instance();
        // These singletons outlive a test, so their data is made new here; otherwise one test's
        // purchases would reach the next.
        user.userData = User::NewUserData(GridCreator::Instance());
        user.SetItem(ItemID::Gold, gold);
        CollectionManager::Instance().collectionData = CollectionManager::NewCollectionData();
        ShopManager::Instance().userShopData = ShopManager::NewUserShopData();
        GameManager::isWinning = true;
        engine::SceneManager::Register("GameScene", GameSceneSetup::Build);
        engine::SceneManager::LoadScene("GameScene");
        engine_->RunFrames(2);
    }
    void CloseGameScene() {
        using namespace game;
        GameManager::isWinning = true;
        GameEvent::ClearDelegates();
        ContentPoolable::KillEverything();
        engine::Input::Reset();
        engine_.reset();
        Slot::InitAll();
        // The file overrides are lifted before the folder goes, so they do not point into a
        // removed folder.
        engine::Settings::UseFile({});
        engine::DataFolder::SetOverride({});
        std::filesystem::remove_all(dir_);
        engine::Log::SetStderr(true);
    }

    std::unique_ptr<engine::Engine> engine_;
    std::filesystem::path dir_;
};

}  // namespace scenetest
