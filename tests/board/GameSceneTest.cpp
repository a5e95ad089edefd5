// The whole game scene as a player meets it: the board of the saved level, a drag, the battle
// started from the keyboard and fought by the real units, the reward paid and the next scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "battle/characters/MainCharacter.h"
#include "board/BoardLayout.h"
#include "board/GameManager.h"
#include "board/GameSceneSetup.h"
#include "board/GridCreator.h"
#include "board/Slot.h"
#include "core/ContentPoolable.h"
#include "core/GameEvent.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "profile/User.h"

namespace boardtest {
namespace {

namespace fs = std::filesystem;
using namespace game;

class GameSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        dir_ = fs::temp_directory_path() / ("gl_scene_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::DataFolder::SetOverride(dir_);
        engine::Settings::UseFile(dir_ / "settings.json");
        engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
        engine_->AddSystem(std::make_unique<engine::PhysicsSystem>());
        engine_->AddSystem(std::make_unique<engine::InputSystem>());
        User& user = User::Instance();
        user.userData = User::NewUserData(GridCreator::Instance());
        user.SetItem(ItemID::Gold, 512);
        engine::SceneManager::Register("GameScene", GameSceneSetup::Build);
        engine::SceneManager::LoadScene("GameScene");
        engine_->RunFrames(2);
    }
    void TearDown() override {
        GameEvent::ClearDelegates();
        ContentPoolable::KillEverything();
        engine::Input::Reset();
        engine_.reset();
        Slot::InitAll();
        engine::Settings::UseFile({});
        engine::DataFolder::SetOverride({});
        fs::remove_all(dir_);
        engine::Log::SetStderr(true);
    }
    engine::Vec2 ScreenOf(int2 p) {
        Slot* s = GameManager::Instance()->board()->GetSlot(p);
        engine::Vec3 v = engine::Camera::main()->WorldToScreenPoint(s->transform().position());
        return {v.x, v.y};
    }

    std::unique_ptr<engine::Engine> engine_;
    fs::path dir_;
};

TEST_F(GameSceneTest, APlayerArrangesStartsWatchesAndGetsTheNextLevel) {
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    ASSERT_NE(gm->board(), nullptr);
    EXPECT_EQ(gm->board()->GetUnits(CharacterSide::Player).size(), 2u);
    EXPECT_FALSE(gm->board()->GetUnits(CharacterSide::Enemy).empty());

    // The new profile's units at (2, 0) and (4, 0) swap places.
    engine::Input::InjectDrag(ScreenOf({2, 0}), ScreenOf({4, 0}), 6);
    engine_->RunFrames(12);
    const DoiHinh& saved = User::Instance().doiHinh();
    EXPECT_EQ(saved.quanIDs, (std::vector<ItemID>{ItemID::Danh_Xa_1, ItemID::Danh_Gan_1}));

    // Every unit starts inside the field the units may move in (else the first step yanks it).
    for (MainCharacter* u : gm->board()->GetUnits()) {
        engine::Vec3 p = u->transform().position();
        EXPECT_TRUE(p.x >= gm->minX && p.x <= gm->maxX && p.y >= gm->minY && p.y <= gm->maxY)
            << EnumUtil::ToString(u->id) << " at " << p.x << "," << p.y;
    }

    engine::Input::InjectKeyPress("Space");
    ASSERT_TRUE(engine_->RunUntil([&] { return gm->state() == GameState::Playing; }, 5));
    ASSERT_TRUE(engine_->RunUntil(
        [&] { return gm->state() == GameState::Win || gm->state() == GameState::Lose; }, 60 * 120));
    bool won = gm->state() == GameState::Win;

    engine::Ref<GameManager> old(gm);
    ASSERT_TRUE(engine_->RunUntil([&] { return !old.Get() && GameManager::Instance(); }, 60 * 5));
    User& user = User::Instance();
    EXPECT_EQ(user.Item(ItemID::PlayingLevel), won ? 1 : 0);
    EXPECT_EQ(user.Item(ItemID::Gold), 512 + (won ? 1 * 500 + 800 : 1000));
    // The next board stands with the saved formation.
    engine_->RunFrames(2);
    GameManager* next = GameManager::Instance();
    ASSERT_NE(next->board(), nullptr);
    EXPECT_EQ(next->board()->GetUnits(CharacterSide::Player).size(), 2u);
    EXPECT_EQ(next->state(), GameState::Prepare);
}

}  // namespace
}  // namespace boardtest
