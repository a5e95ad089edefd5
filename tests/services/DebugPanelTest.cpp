// The debug options panel as a developer uses it in a real run: F1 opens it over the game,
// clicks on its buttons change the live game and stay off the board underneath, a tap beside it
// still reaches the game, and the picture shows it. The bonus-level override outlives the
// reloads of the game scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "StepRun.h"
#include "app/App.h"
#include "board/GridCreator.h"
#include "board/Slot.h"
#include "game/GameManager.h"
#include "game/LevelPrefab.h"
#include "game/ScreenHooks.h"
#include "services/SROptions.h"
#include "platform/Log.h"
#include "platform/debug/DebugOptions.h"
#include "platform/debug/DebugPanel.h"
#include "platform/input/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/SceneManager.h"
#include "profile/User.h"
#include "ui/PopupSpin.h"

namespace {

namespace fs = std::filesystem;
using engine::DebugOptions;
using engine::DebugPanel;
using game::GameManager;
using game::ItemID;
using game::User;

class DebugPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        dir_ = fs::temp_directory_path() / ("gl_debugpanel_" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        GameManager::bonusLevelOverride = -1;
        GameManager::hideUI = false;
        engine::Log::SetStderr(true);
    }
    std::vector<std::string> Args() const {
        return {"--headless", "--cheats", "--frames", "4000", "--data-dir", dir_.string()};
    }
    fs::path dir_;
};

// A press and a release at a logical point, through the window's events as a mouse makes them.
void Click(engine::Vec2 p) {
    auto* render = engine::RenderSystem::Current();
    render->InjectEvent({engine::DisplayEventType::PointerDown, p, 1, 0, {}});
    render->InjectEvent({engine::DisplayEventType::PointerUp, p, 1, 0, {}});
}

std::optional<engine::Vec2> CenterOf(const std::string& option) {
    DebugPanel* panel = DebugPanel::Current();
    if (!panel) return std::nullopt;
    std::optional<engine::Rect> r = panel->OptionRect(option);
    if (!r) return std::nullopt;
    return r->Center();
}

TEST_F(DebugPanelTest, F1OpensThePanelWhoseClicksChangeTheGameAndStayOffTheBoard) {
    game::App app;
    app.SetCaptureLastFrame(true);
    apptest::StepRun run;
    int64_t goldBefore = 0;
    bool gameTouched = false;  // the game saw a touch while the panel was clicked
    int waited = 0;
    engine::Vec2 beside;
    run.steps = {
        [&] {
            EXPECT_FALSE(DebugPanel::Current()->isOpen());
            engine::Input::InjectKeyPress("F1");
            return true;
        },
        [&] { return CenterOf("Gold").has_value(); },
        [&] {
            goldBefore = User::Instance().Item(ItemID::Gold);
            Click(*CenterOf("Gold"));
            return true;
        },
        [&] {
            gameTouched = gameTouched || engine::Input::TouchDown() || engine::Input::TouchHeld();
            return ++waited >= 4;
        },
        [&] {
            EXPECT_EQ(User::Instance().Item(ItemID::Gold), goldBefore + game::SROptions::kGold);
            EXPECT_FALSE(gameTouched);
            // The bool field: the game screen's buttons go.
            Click(*CenterOf("HideUI"));
            waited = 0;
            return true;
        },
        [&] { return ++waited >= 4; },
        [&] {
            EXPECT_TRUE(GameManager::hideUI);
            // Below the panel the board still takes the touch.
            engine::Rect w = *DebugPanel::Current()->windowRect();
            beside = {w.x + w.w / 2, w.y + w.h + 40};
            engine::Input::InjectTap(beside);
            Click(beside);
            waited = 0;
            return true;
        },
        [&] {
            gameTouched = gameTouched || engine::Input::TouchDown();
            return ++waited >= 3;
        },
        [&] {
            EXPECT_TRUE(gameTouched);
            return true;
        },
    };
    ASSERT_EQ(run.Main(Args(), &app), 0);
    ASSERT_TRUE(run.finished()) << "stopped at step " << run.next;

    // The last frame shows the panel over the bright sky: its title bar (not focused since the
    // tap beside it) in the dark style's near-black at the top left.
    const engine::Image& frame = app.lastFrame();
    ASSERT_FALSE(frame.empty());
    fs::path shot = fs::path(GL_BINARY_DIR) / "debug_panel.png";
    std::string error;
    EXPECT_TRUE(frame.SavePng(shot, &error)) << error;
    engine::Rgba8 title = frame.Pixel(60, 16);
    EXPECT_NEAR(title.r, 14, 10);
    EXPECT_NEAR(title.g, 18, 10);
    EXPECT_NEAR(title.b, 22, 10);
}

TEST_F(DebugPanelTest, TheForcedBonusLevelIsPlayedAfterTheReloadAndKeptForTheNextOne) {
    // A bonus board of our own, told apart by its one unit.
    constexpr int32_t kBonus = 9997;
    game::LevelBonusData bonus{kBonus, false, {{ItemID::Danh_Xa_3}, {{3, 1}}}};
    int reloads = 0;
    auto playsOurBoard = [] {
        GameManager* gm = GameManager::Instance();
        if (!gm || !gm->isLevelBonus || !gm->levelBonusPrefab.Get()) return false;
        game::Slot* slot = gm->levelBonusPrefab->GetSlot({3, 1});
        return slot && slot->content() && slot->content()->id == ItemID::Danh_Xa_3;
    };
    // What the offer's Play does, when this build has the offer on screen.
    auto playIfOffered = [] {
        if (game::ScreenHooks::IsPopupActive(game::PopupID::PopupBonusLevel)) {
            GameManager::isPlayLevelBonus = true;
            engine::SceneManager::LoadScene("GameScene");
        }
        return true;
    };
    apptest::StepRun run;
    run.steps = {
        [&] {
            game::GridCreator::Instance().levelBonusDatas.push_back(bonus);
            DebugOptions::Find("LevelBonus")->setInt(kBonus);
            EXPECT_EQ(game::PopupSpin::cheatLevelBonus, kBonus);
            return true;
        },
        playIfOffered,
        [&] { return playsOurBoard(); },
        [&] {
            // A plain reload (the end of the bonus level), then the next bonus offer's Play.
            engine::SceneManager::LoadScene("GameScene");
            return true;
        },
        [&] { return GameManager::Instance() && !GameManager::Instance()->isLevelBonus && ++reloads > 2; },
        [&] {
            EXPECT_EQ(game::PopupSpin::cheatLevelBonus, kBonus);
            GameManager::isPlayLevelBonus = true;
            engine::SceneManager::LoadScene("GameScene");
            return true;
        },
        [&] { return playsOurBoard(); },
    };
    ASSERT_EQ(run.Main(Args()), 0);
    game::GridCreator::Instance().levelBonusDatas.pop_back();
    EXPECT_TRUE(run.finished()) << "stopped at step " << run.next;
}

TEST_F(DebugPanelTest, EveryOptionIsListedUnderItsCategory) {
    // What the panel lists once the program has started.
    apptest::StepRun run;
    run.steps = {[] { return true; }};
    ASSERT_EQ(run.Main(Args()), 0);
    struct Row {
        const char* category;
        const char* name;
        engine::DebugOption::Kind kind;
    };
    using K = engine::DebugOption::Kind;
    const Row rows[] = {{"Cheat", "Gold", K::Button},
                        {"Cheat", "WinGame", K::Button},
                        {"Cheat", "LoseGame", K::Button},
                        {"Spawn Alphabet", "AlphabetID", K::Choice},
                        {"Spawn Alphabet", "SpawnAlphabet", K::Button},
                        {"Cheat Ads", "SkipAdsReward", K::Button},
                        {"Unlock Full", "UnlockFull", K::Button},
                        {"Hide UI", "HideUI", K::Bool},
                        {"Cheat Level", "Level", K::Int},
                        {"Cheat Level Bonus", "LevelBonus", K::Int}};
    for (const Row& row : rows) {
        const engine::DebugOption* o = DebugOptions::Find(row.name);
        ASSERT_NE(o, nullptr) << row.name;
        EXPECT_EQ(o->category, row.category) << row.name;
        EXPECT_EQ(o->kind, row.kind) << row.name;
    }
    EXPECT_EQ(DebugOptions::Find("AlphabetID")->ValueText(), "Danh_Gan_1");
}

}  // namespace
