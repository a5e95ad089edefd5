#pragma once
// A headless game scene: physics, touch input, a camera over the board, the shipped level asset
// and definitions, a fresh profile in a private data folder and a GameManager that builds the
// board of PlayingLevel on its first frame. Touches are injected at the screen points of slots.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "battle/characters/CharacterDataManager.h"
#include "game/BoardTemplates.h"
#include "game/BaseScene.h"
#include "game/GameManager.h"
#include "board/GridCreator.h"
#include "game/LevelPrefab.h"
#include "board/GameEvent.h"
#include "platform/DataFolder.h"
#include "platform/Settings.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"
#include "profile/User.h"

namespace boardtest {

namespace fs = std::filesystem;

inline game::DoiHinh Formation(std::vector<std::pair<game::ItemID, game::int2>> units) {
    game::DoiHinh d;
    for (auto& [id, pos] : units) {
        d.quanIDs.push_back(id);
        d.quanSlots.push_back(pos);
    }
    return d;
}

// Identifier and position of every unit of one side, in board order.
using Board = std::vector<std::pair<game::ItemID, game::int2>>;

class GameFlowTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        engine::Engine::Current().AddSystem(std::make_unique<engine::InputSystem>());
        engine::Engine::Current().AddSystem(std::make_unique<engine::PhysicsSystem>());
        dir_ = fs::temp_directory_path() / ("gl_flow_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::DataFolder::SetOverride(dir_);
        engine::Settings::UseFile(dir_ / "settings.json");
        std::vector<game::ItemID> ids;
        for (game::ItemID id : game::GridCreator::Instance().meelesMergeOrder) ids.push_back(id);
        for (game::ItemID id : game::GridCreator::Instance().rangesMergeOrder) ids.push_back(id);
        for (const game::LevelData& l : game::GridCreator::Instance().levelDatas)
            for (game::ItemID id : l.doiHinh.quanIDs) ids.push_back(id);
        for (game::ItemID id : ids) UnitTemplates({id});
        game::RegisterBoardTemplates(*registry);

        game::User& user = game::User::Instance();
        user.userData = game::User::NewUserData(game::GridCreator::Instance());
        user.SetItem(game::ItemID::Gold, 512);
        user.SetItem(game::ItemID::PlayingLevel, 1);

        engine::SceneObject* cam = engine::SceneObject::Create("Main Camera");
        cam->transform().SetPosition({2, 3, -10});
        camera = cam->AddComponent<engine::Camera>();
        camera->orthographicSize = 6;
        game::GameManager::isPlayLevelBonus = false;
        game::GameManager::isWinning = true;
    }
    void TearDown() override {
        game::BaseScene::theme = game::Theme::Normal;
        game::GameEvent::ClearDelegates();
        engine::Input::Reset();
        BoardTest::TearDown();
        engine::Settings::UseFile({});
        engine::DataFolder::SetOverride({});
        fs::remove_all(dir_);
    }

    // Starts the level with the player's formation set to `player`.
    game::GameManager& StartLevel(const game::DoiHinh& player) {
        game::User::Instance().doiHinh() = player;
        gm = engine::SceneObject::Create("GameManager")->AddComponent<game::GameManager>();
        gm->bonusLevelOverride = bonusOverride;
        game::BaseScene::theme = theme;
        Frame();
        return *gm;
    }

    game::BoardLayout& board() { return *gm->board(); }
    game::Slot* SlotAt(game::int2 p) { return board().GetSlot(p); }
    engine::Vec2 ScreenOf(game::int2 p) {
        engine::Vec3 s = camera->WorldToScreenPoint(SlotAt(p)->transform().position());
        return {s.x, s.y};
    }
    // A person's drag from one slot to another, then frames until it is delivered.
    void Drag(game::int2 from, game::int2 to) {
        engine::Input::InjectDrag(ScreenOf(from), ScreenOf(to), 6);
        for (int i = 0; i < 30 && engine::Input::pendingCount() > 0; ++i) Frame();
        Frame();
        Frame();
    }

    Board OnBoard(game::CharacterSide side) {
        Board out;
        for (game::MainCharacter* u : board().GetUnits(side)) out.emplace_back(u->id, *u->slot->position());
        return out;
    }
    Board Saved() {
        const game::DoiHinh& d = game::User::Instance().doiHinh();
        Board out;
        for (size_t i = 0; i < d.quanIDs.size(); ++i) out.emplace_back(d.quanIDs[i], d.quanSlots[i]);
        return out;
    }
    // Every live unit that is not standing in a slot of the board (a lost or doubled unit).
    int StrayUnits() {
        int stray = 0;
        for (game::MainCharacter* u : game::ILiveContent::GetAll<game::MainCharacter>()) {
            game::Slot* s = u->slot.Get();
            if (!s || s->content() != u) ++stray;
        }
        return stray;
    }

    // Frames covering that many game seconds.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60) + 2; ++i) Frame();
    }

    int32_t bonusOverride = -1;
    game::Theme theme = game::Theme::Normal;
    engine::Camera* camera = nullptr;
    game::GameManager* gm = nullptr;
    fs::path dir_;
};

}  // namespace boardtest
