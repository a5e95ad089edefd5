// A new player's first launch, as the program runs it: the bot plays the first two levels through
// the tutorial by doing what its hand shows, every scripted step comes up in order, and the
// report lines are the usual ones. With GL_TUTORIAL_SHOTS=DIR set, each step is also written as
// a picture (DIR/<size>_<n>_<tutorial>_<step>.png) to look at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "StartUpRun.h"
#include "core/EnumUtil.h"
#include "platform/render/Image.h"
#include "platform/render/RenderSystem.h"
#include "profile/User.h"
#include "ui/TutorialManager.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

struct Step {
    TutID tut;
    TutUI ui;
    bool operator==(const Step&) const = default;
};

class TutorialRun : public ::testing::TestWithParam<const char*> {};

TEST_P(TutorialRun, TheBotPlaysANewPlayersFirstTwoLevelsThroughEveryStep) {
    std::string size = GetParam();
    fs::path dir = fs::temp_directory_path() / ("gl-tut-" + std::to_string(getpid()) + "-" + size);
    fs::remove_all(dir);
    const char* shots = std::getenv("GL_TUTORIAL_SHOTS");
    if (shots) fs::create_directories(shots);

    std::vector<Step> seen;
    TutID running = TutID::None;
    apptest::StartUpRun run;
    run.tapConsent = false;  // the bot answers it
    run.framesAfter = 1 << 30;
    run.eachFrame = [&](int64_t) {
        TutorialManager* tut = TutorialManager::Instance();
        if (!tut || !tut->IsShowning()) return;
        if (tut->showingTutID != TutID::None) running = tut->showingTutID;
        std::optional<TutorialManager::Gesture> g = tut->Pointing();
        if (!g) return;
        // The step in play: the element the hand points at is lifted.
        TutUI ui = g->to ? TutUI::ChangeMeelePositon : (running == TutID::Level1 ? TutUI::BtnBuyRange : TutUI::BtnBuyMeele);
        Step step{running, ui};
        if (!seen.empty() && seen.back() == step) return;
        seen.push_back(step);
        if (!shots) return;
        engine::RenderSystem* render = engine::RenderSystem::Current();
        if (!render) return;
        render->DrawNow();
        std::string name = size + "_" + std::to_string(seen.size()) + "_" + EnumUtil::ToString(step.tut) + "_" +
                           EnumUtil::ToString(step.ui) + ".png";
        std::string error;
        EXPECT_TRUE(render->ReadPixels().SavePng(fs::path(shots) / name, &error)) << error;
    };
    testing::internal::CaptureStdout();
    int rc = run.Main({"--headless", "--autoplay", "--levels", "2", "--seed", "3", "--size", size, "--frames",
                       "30000", "--data-dir", dir.string()});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0) << out;

    std::vector<Step> expected = {{TutID::Level1, TutUI::BtnBuyRange},
                                  {TutID::Level1, TutUI::ChangeMeelePositon},
                                  {TutID::Level2, TutUI::BtnBuyMeele},
                                  {TutID::Level2, TutUI::ChangeMeelePositon}};
    EXPECT_EQ(seen, expected);
    std::regex line(R"(level [12]: (win|lose) reward -?\d+ gold \d+ strongest [A-Za-z_0-9]+)");
    std::istringstream lines(out);
    int count = 0;
    for (std::string l; std::getline(lines, l);) {
        if (l.rfind("level ", 0) != 0) continue;
        EXPECT_TRUE(std::regex_match(l, line)) << l;
        ++count;
    }
    EXPECT_EQ(count, 2) << out;
    EXPECT_TRUE(User::Instance().IsCompletedTutID(TutID::Level1));
    EXPECT_TRUE(User::Instance().IsCompletedTutID(TutID::Level2));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TutorialRun, ::testing::Values("450x975", "768x1024"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             return n == "450x975" ? std::string("Phone") : std::string("Tablet");
                         });

}  // namespace
