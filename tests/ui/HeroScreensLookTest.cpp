// Every hero, bonus-level, gift and unit screen as a player sees it, at a phone and a tablet
// size: the program starts as a player starts it, the screen opens over the game screen, and the
// frame is checked (dimmed around the panel, the panel's light body) and kept in GL_SHOT_DIR
// when that is set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/App.h"
#include "app/StartUpRun.h"
#include "battle/characters/CharacterDataManager.h"
#include "game/GameScene.h"
#include "game/ScreenHooks.h"
#include "platform/Log.h"
#include "profile/User.h"
#include "ui/PopupBonusLevel.h"
#include "ui/PopupConQua.h"
#include "ui/PopupEvolve.h"
#include "ui/PopupHero.h"
#include "ui/PopupInAppBuyUnit.h"
#include "ui/PopupManager.h"
#include "ui/PopupNewCharacter.h"
#include "ui/PopupUpLevelHero.h"

namespace {

using namespace game;

struct Screen {
    const char* name;
    std::function<void()> open;
};

template <class T>
std::function<void()> Opener(PopupID id, std::function<void(T&)> setUp = {}) {
    return [id, setUp] { PopupManager::Instance()->OpenPopup<T>(id, setUp); };
}

const Screen kScreens[] = {
    {"hero", Opener<PopupHero>(PopupID::PopupHero)},
    {"uplevel", Opener<PopupUpLevelHero>(PopupID::PopupUpLevelHero, [](PopupUpLevelHero& p) { p.SetData(ItemID::Danh_Gan_1); })},
    {"evolve", Opener<PopupEvolve>(PopupID::PopupEvolve,
                                   [](PopupEvolve& p) { p.SetData(ItemID::Danh_Gan_1, UpgradeRequire(ItemID::Danh_Gan_1, 5)); })},
    {"evolvedone", Opener<PopupEvovleDone>(PopupID::PopupEvovleDone,
                                           [](PopupEvovleDone& p) { p.SetData(ItemID::Danh_Gan_1, "You evolved for "); })},
    {"bonus", Opener<PopupBonusLevel>(PopupID::PopupBonusLevel)},
    {"gift", [] {
         GameScene::main()->quaGold = 12000;
         GameScene::main()->randomReward = 4;
         Opener<PopupConQua>(PopupID::PopupConQua)();
     }},
    {"newcharacter", Opener<PopupNewCharacter>(PopupID::PopupNewCharacter,
                                               [](PopupNewCharacter& p) { p.SetData("New character", ItemID::Danh_Gan_4, true); })},
    {"unitpack", Opener<PopupInAppBuyUnit>(PopupID::PopupInAppBuyUnit, [](PopupInAppBuyUnit& p) {
         p.SetData(*CharacterDataManager::Instance().Find(ItemID::Danh_Xa_4));
     })},
};

struct Case {
    int screen;
    int w, h;
};

class HeroScreensLook : public ::testing::TestWithParam<Case> {};

TEST_P(HeroScreensLook, OpensOverTheGameScreenOnTheKitsPanel) {
    const Case c = GetParam();
    const Screen& screen = kScreens[c.screen];
    // A start-up per picture is slow under the sanitizers: plain runs check one screen per size,
    // a run that keeps the pictures (GL_SHOT_DIR) checks them all.
    bool sample = (c.screen == 0 && c.w == 450) || (c.screen == 7 && c.w == 768);
    if (!sample && !std::getenv("GL_SHOT_DIR")) GTEST_SKIP() << "set GL_SHOT_DIR to check and keep every screen";
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("gl-heroes-" + std::to_string(std::random_device{}()));
    std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
    engine::Log::SetStderr(false);
    engine::Log::Capture log;
    App app;
    app.SetCaptureLastFrame(true);
    apptest::StartUpRun run;
    run.framesAfter = 70;
    run.eachFrame = [&](int64_t frame) {
        if (run.readyFrame && frame == run.readyFrame + 5) screen.open();
    };
    EXPECT_EQ(run.Main({"--headless", "--size", size, "--frames", "3000", "--data-dir", (dir / "data").string()}, &app), 0);
    ASSERT_GT(run.readyFrame, 0);
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    const engine::Image& shown = app.lastFrame();
    ASSERT_EQ(shown.width(), c.w);
    if (const char* keep = std::getenv("GL_SHOT_DIR"))
        shown.SavePng(fs::path(keep) / (std::string(screen.name) + "_" + size + ".png"));
    // Dimmed at the screen's lower corners, a light panel in the middle.
    for (int x : {6, c.w - 6}) {
        engine::Rgba8 p = shown.Pixel(x, c.h - 6);
        EXPECT_LE(std::max({p.r, p.g, p.b}), 120) << "dimmed at " << x;
    }
    // Inside the panel, beside whatever it shows in its middle: its light body somewhere on a
    // short line in from its left edge.
    int brightest = 0;
    for (int x = c.w / 2 - 170; x < c.w / 2 - 110; x += 2) brightest = std::max<int>(brightest, shown.Pixel(x, c.h / 2 + 2).r);
    EXPECT_GT(brightest, 200) << screen.name;
    fs::remove_all(dir);
    engine::Log::SetStderr(true);
}

std::vector<Case> AllCases() {
    std::vector<Case> all;
    for (int i = 0; i < static_cast<int>(std::size(kScreens)); ++i)
        for (auto [w, h] : {std::pair{450, 975}, std::pair{768, 1024}}) all.push_back({i, w, h});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Screens, HeroScreensLook, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(kScreens[info.param.screen].name) + "_" +
                                    std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
