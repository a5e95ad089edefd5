// The autoplay bot: a short run of the program plays its levels and reports each one, and the
// bot acts only through touches (without the input system it cannot buy, merge or play).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/Autoplay.h"
#include "battle/characters/BattleContext.h"
#include "game/GameSceneHarness.h"
#include "battle/characters/MainCharacter.h"
#include "game/BoardLayout.h"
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
#include "platform/ui/UISystem.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/PopupManager.h"
#include "ui/Screens.h"
#include "game/ScreenHooks.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

// Must match a whole report line, since the tests use regex_match. Group 1 is the level number,
// group 2 the outcome; the first test reuses both to build the analytics event it expects. The
// reward may be negative, the gold may not.
const std::regex kLine(R"(level (\d+): (win|lose) reward -?\d+ gold \d+ strongest [A-Za-z_0-9]+)");

// getline drops the final newline without adding an empty entry, so "a\nb\n" gives 2 lines and the
// size equals the number of reports. An empty line between reports would count as one and fail the
// size checks.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Autoplay, AShortRunPlaysItsLevelsAndExitsZero) {
    // The process id keeps test processes running side by side out of each other's profile and
    // output.
    fs::path dir = fs::temp_directory_path() / ("gl-bot-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "out.txt";
    // stdout and stderr go to separate files, so log text on stderr can't be counted as a report
    // line. The dummy audio driver lets the run do without a sound device.
    std::string cmd = "SDL_AUDIODRIVER=dummy " + std::string(GL_BINARY_DIR) +
                      "/gridlegion --headless --autoplay --levels 2 --seed 3 --data-dir " + (dir / "data").string() +
                      " >" + out.string() + " 2>" + (dir / "err.txt").string();
    // std::system returns a wait status, not the exit code: WEXITSTATUS has a meaning only once
    // WIFEXITED holds, hence the ASSERT before it.
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines = Lines(text.str());
    ASSERT_EQ(lines.size(), 2u) << text.str();
    // Analytics report each level the bot played (PlayingLevel counts from 0) with its result and
    // whole seconds of the battle.
    std::ifstream analytics(dir / "data" / "analytics.jsonl");
    std::stringstream events;
    events << analytics.rdbuf();
    for (const std::string& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, kLine)) << line;
        // The report counts levels from 1 and the event from 0, so "level 1: win" needs an event
        // named level_win with "level":0. The time must start with 1 to 9, so a battle of 0
        // seconds fails, and the closing brace right after it allows no further parameter.
        std::regex result("\"name\":\"level_" + m[2].str() + "\",\"params\":\\{\"level\":" +
                          std::to_string(std::stoi(m[1].str()) - 1) + R"(,"time":[1-9]\d*\})");
        EXPECT_TRUE(std::regex_search(events.str(), result)) << line << "\n" << events.str();
    }
    // A failed ASSERT returns before this line, which leaves the folder with out.txt and err.txt
    // for a look at what went wrong.
    fs::remove_all(dir);
}

TEST(Autoplay, WatchesEveryAdToItsEndThroughItsCloseButtonAndKeepsItsReport) {
    fs::path dir = fs::temp_directory_path() / ("gl-bot-ads-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "out.txt";
    std::string cmd = "SDL_AUDIODRIVER=dummy " + std::string(GL_BINARY_DIR) +
                      "/gridlegion --headless --autoplay --levels 3 --seed 3 --ads fill --data-dir " +
                      (dir / "data").string() + " >" + out.string() + " 2>" + (dir / "err.txt").string();
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> lines = Lines(text.str());
    ASSERT_EQ(lines.size(), 3u) << text.str();
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, kLine)) << line;
    std::ifstream logFile(dir / "data" / "log.txt");
    std::stringstream log;
    log << logFile.rdbuf();
    // The start-up ad was shown and closed by a tap.
    EXPECT_NE(log.str().find("[AOA] Closed app open ad"), std::string::npos) << log.str();
    // Videos fill, so every spin was stopped by its video (a catch-up the level curve counts on).
    std::ifstream analytics(dir / "data" / "analytics.jsonl");
    std::stringstream events;
    events << analytics.rdbuf();
    // [^}]* can't cross a closing brace, so the placement has to belong to the same event as the
    // name and not to a later one.
    const std::regex spinVideo(R"("name":"rewarded_video_show","params":\{[^}]*"placement":"Spin")");
    const std::string shown = events.str();
    // The iterators point into `shown`, so the text is kept in a named string: two calls of
    // events.str() would give two temporaries and an invalid range. A default-built iterator marks
    // the end.
    auto spins = std::distance(std::sregex_iterator(shown.begin(), shown.end(), spinVideo), std::sregex_iterator());
    EXPECT_EQ(spins, static_cast<long>(lines.size())) << shown;
    fs::remove_all(dir);
}

// The parameter says whether the scene runs with the input system; both runs start with 2000 gold,
// the amount the run without input must still have at its end.
class AutoplayScene : public scenetest::GameSceneHarness<::testing::TestWithParam<bool>> {
protected:
    void SetUp() override { OpenGameScene(GetParam(), 2000); }
    void TearDown() override { CloseGameScene(); }
};

TEST_P(AutoplayScene, ActsOnlyThroughTheInputSystem) {
    bool input = GetParam();
    std::ostringstream out;
    Autoplay& bot = engine_->AddSystem(std::make_unique<Autoplay>(*engine_, 1, out));
    // Taken before any frame runs with the bot, because the board may already hold units; the run
    // without input compares against this count, not against zero.
    size_t unitsBefore = GameManager::Instance()->board()->GetUnits(CharacterSide::Player).size();
    if (input) {
        // The limit of 60 * 180 = 10800 makes a stuck bot fail the test instead of hanging it.
        ASSERT_TRUE(engine_->RunUntil([&] { return bot.levelsPlayed() == 1; }, 60 * 180)) << out.str();
        EXPECT_TRUE(std::regex_match(Lines(out.str()).at(0), kLine)) << out.str();
        EXPECT_GE(bot.actions(), 2);  // at least a purchase and PLAY
    } else {
        // Nothing is expected to happen here, so there is no condition to wait for: a fixed 600
        // frames pass and then the state must be unchanged. The action count has to be above zero,
        // or a bot that did nothing at all would pass as well.
        engine_->RunFrames(600);
        GameManager* gm = GameManager::Instance();
        EXPECT_GT(bot.actions(), 0);  // it tried
        EXPECT_EQ(gm->state(), GameState::Prepare);
        EXPECT_EQ(User::Instance().Item(ItemID::Gold), 2000);
        EXPECT_EQ(gm->board()->GetUnits(CharacterSide::Player).size(), unitsBefore);
        EXPECT_TRUE(out.str().empty());
    }
}

// Bool() yields false and true, so the test body runs once per branch.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutInput, AutoplayScene, ::testing::Bool());

// With the screens and a video service that always plays: the card screen opens by itself one
// level before the first skill's, and the bot unlocks the skill, upgrades it with gold and plays
// the level with it, its report line as always.
class AutoplayCards : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        // Read before the scene opens, while the area is still the one the process had; these are
        // statics that outlive the fixture.
        field = {BattleContext::minX, BattleContext::maxX, BattleContext::minY, BattleContext::maxY};
        Screens::Install();
        // Calls the success callback at once, within the request, and never the other one. The
        // lambda holds `this`, so it must not outlive the fixture.
        services::ShowVideoReward = [this](AdLocation, std::function<void()> ok, std::function<void()>) {
            ++videos;
            ok();
        };
        OpenGameScene(true, 5000);
        // PlayingLevel counts from 0, so 4 is the fifth level. The open scene was built for
        // another level, hence the second load, and the frames after it let the new scene start
        // before the test looks for its popup.
        User::Instance().SetItem(ItemID::PlayingLevel, 4);
        engine::SceneManager::LoadScene("GameScene");
        engine_->RunFrames(2);
    }
    void TearDown() override {
        // The scene closes first, while the video hook and the screens it may use are still in
        // place.
        CloseGameScene();
        services::ShowVideoReward = nullptr;
        Screens::Uninstall();
        // A later level's board fits the battle area to itself: put the process's back.
        std::tie(BattleContext::minX, BattleContext::maxX, BattleContext::minY, BattleContext::maxY) = field;
    }
    int videos = 0;
    // Order minX, maxX, minY, maxY; saving and restoring must both keep to it, since four floats
    // swapped would still compile.
    std::tuple<float, float, float, float> field;
};

TEST_F(AutoplayCards, UnlocksAndUpgradesTheSkillThroughTheCardScreen) {
    // Checked before the bot is added, so the popup can't be the result of a tap.
    ASSERT_TRUE(ScreenHooks::IsPopupActive(PopupID::PopupCard)) << "opened by the game screen";
    std::ostringstream out;
    Autoplay& bot = engine_->AddSystem(std::make_unique<Autoplay>(*engine_, 1, out));
    bool usedInBattle = false;
    ASSERT_TRUE(engine_->RunUntil([&] {
        GameManager* gm = GameManager::Instance();
        if (gm && gm->state() == GameState::Playing) {
            const UserSkill* cab = User::Instance().GetSkill(ItemID::CAB);
            // Latches to true once a battle is seen with the skill unlocked. The checks after the
            // run couldn't tell this from a skill unlocked only when the level was over.
            usedInBattle = usedInBattle || (cab && cab->unlocked);
        }
        return bot.levelsPlayed() == 1;
    }, 60 * 240)) << out.str();
    EXPECT_FALSE(bot.failed());
    EXPECT_TRUE(std::regex_match(Lines(out.str()).at(0), kLine)) << out.str();
    const UserSkill* cab = User::Instance().GetSkill(ItemID::CAB);
    // An ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(cab, nullptr);
    EXPECT_TRUE(cab->unlocked);
    EXPECT_GE(cab->currentLevel, 2) << "upgraded";
    EXPECT_EQ(User::Instance().UsingSkill(), ItemID::CAB);
    EXPECT_GE(videos, 1);
    EXPECT_TRUE(usedInBattle);
}

}  // namespace
