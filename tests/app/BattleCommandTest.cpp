// `gridlegion battle`: the game's board and battlefield, units kept on it, pictures through the
// game camera.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "app/BattleCommand.h"
#include "app/HeadlessBattle.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/MainCharacter.h"
#include "game/BoardLayout.h"
#include "game/GameSceneSetup.h"
#include "board/GridCreator.h"
#include "board/GameEvent.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"

namespace fs = std::filesystem;

TEST(BattleCommand, BattlefieldIsFittedToTheBoardInsideTheGameCameraAndRestoredAfter) {
    // Log output is switched for the whole process, so each test here turns it back on at its end.
    engine::Log::SetStderr(false);
    engine::Engine eng(engine::EngineConfig{.headless = true, .seed = 1});
    // The delegates are static: listeners left by an earlier test would still be called, and this
    // test clears its own at the end for the same reason.
    game::GameEvent::ClearDelegates();
    const engine::Rect before = game::HeadlessBattle::battlefield();
    {
        // The inner scope matters: the battle's destructor gives the old area back, and the last
        // check compares after it has run.
        game::HeadlessBattle battle;
        std::string error;
        ASSERT_TRUE(battle.Build(3, game::HeadlessBattle::DefaultFormation(3), &error)) << error;
        std::optional<engine::Rect> board = battle.board()->Battlefield();
        ASSERT_TRUE(board);
        EXPECT_EQ(game::HeadlessBattle::battlefield(), *board);
        EXPECT_NE(*board, before) << "fitted, not the default area";

        // The whole field is on screen through the game scene's camera.
        engine::SceneObject* cam = engine::SceneObject::Create("Main Camera");
        cam->transform().SetPosition(game::GameSceneSetup::kCameraPosition);
        auto* camera = cam->AddComponent<engine::Camera>();
        camera->orthographicSize = game::GameSceneSetup::kCameraSize;
        const engine::Rect screen = camera->view().PixelRect();
        // Two opposite corners are enough for an upright rectangle seen by an unrotated
        // orthographic camera: with both inside the picture, every point between them is too.
        for (engine::Vec2 corner : {board->Min(), board->Max()}) {
            engine::Vec2 p = camera->view().WorldToScreen(corner);
            EXPECT_TRUE(screen.Contains(p)) << corner.x << ", " << corner.y;
        }

        EXPECT_FALSE(battle.AnyOutOfBounds());
        std::vector<game::MainCharacter*> units = battle.Living(game::CharacterSide::Player);
        ASSERT_FALSE(units.empty());
        // Half a unit past the right edge: with x = -3 and w = 6 the unit stands at 3.5. The check
        // before it found nobody outside, so this one unit must cause the change.
        units.front()->transform().SetPosition({board->x + board->w + 0.5f, board->y, 0});
        EXPECT_TRUE(battle.AnyOutOfBounds());
    }
    EXPECT_EQ(game::HeadlessBattle::battlefield(), before) << "the next scene finds the area it had";
    game::GameEvent::ClearDelegates();
    engine::Log::SetStderr(true);
}

TEST(BattleCommand, SkillBattleIsDecidedWithEveryUnitOnTheFieldAndFilmed) {
    // Only a name is made here. The command has to create the folder, or directory_iterator below
    // would throw.
    fs::path dir = fs::temp_directory_path() / ("gl-battle-" + std::to_string(std::random_device{}()));
    engine::Log::SetStderr(false);
    game::BattleCommandOptions o;
    o.level = 3;
    o.skills = true;
    o.screenshotEvery = 120;
    o.screenshotDir = dir.string();
    std::ostringstream out, err;
    EXPECT_EQ(game::BattleCommand(o, out, err), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("Winner: "), std::string::npos) << out.str();
    size_t frames = 0;
    // The comparison adds 1 for each .png and 0 for anything else; at least three pictures are
    // needed to pass.
    for (const auto& e : fs::directory_iterator(dir)) frames += e.path().extension() == ".png";
    EXPECT_GT(frames, 2u);
    fs::remove_all(dir);
    engine::Log::SetStderr(true);
}

TEST(BattleCommand, LevelsAreCountedFromOneAsTheGameShowsThem) {
    engine::Log::SetStderr(false);
    // Index 0 here and level 1 below must be the same level. The expected enemy count comes from
    // the level data, so editing the level doesn't break the test, while an offset of one would
    // show another level's count.
    const game::LevelData* first = game::GridCreator::Instance().GetLevelData(0);
    ASSERT_TRUE(first);
    game::BattleCommandOptions o;
    o.level = 1;  // "LEVEL 1" on the game screen
    std::ostringstream out, err;
    EXPECT_EQ(game::BattleCommand(o, out, err), 0) << err.str();
    EXPECT_NE(out.str().find("Level 1: " + std::to_string(first->doiHinh.quanIDs.size()) + " enemy units"),
              std::string::npos)
        << out.str();
    engine::Log::SetStderr(true);
}

// A folder can't be opened as a file, so just that one picture fails while others can still be
// written. With a picture every 60, the second is number 2 * 60 = 120, which gives the name used
// below.
TEST(BattleCommand, AFrameThatCannotBeWrittenFailsAndIsNotCounted) {
    fs::path dir = fs::temp_directory_path() / ("gl-battle-" + std::to_string(std::random_device{}()));
    // A folder where the second picture's file would go.
    fs::create_directories(dir / "frame_000120.png");
    engine::Log::SetStderr(false);
    game::BattleCommandOptions o;
    o.level = 2;
    o.screenshotEvery = 60;
    o.screenshotDir = dir.string();
    std::ostringstream out, err;
    EXPECT_EQ(game::BattleCommand(o, out, err), 1);
    EXPECT_NE(err.str().find("frame_000120.png: the PNG file could not be written"), std::string::npos)
        << err.str();
    size_t written = 0;
    // is_regular_file leaves out the blocking folder, so this is the number of pictures really on
    // disk. The command must still print its summary after the failure, with this count and not
    // the number of attempts.
    for (const auto& e : fs::directory_iterator(dir)) written += e.is_regular_file();
    EXPECT_NE(out.str().find(std::to_string(written) + " frames written to"), std::string::npos)
        << written << " files\n"
        << out.str();
    fs::remove_all(dir);
    engine::Log::SetStderr(true);
}
