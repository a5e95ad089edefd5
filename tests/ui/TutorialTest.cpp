// The tutorial on the real game screen, played with taps and drags where its hand points: its
// dark layer keeps every other touch away (buttons and board alike), a skip ends it for good (and
// with it the tutorial's purchase places), and only a new player's first launch is led.

#include <gtest/gtest.h>

#include <algorithm>

#include "battle/characters/MainCharacter.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/GameSceneHarness.h"
#include "game/ScreenHooks.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "ui/Screens.h"
#include "ui/TutorialManager.h"

namespace {

using namespace game;
using engine::Vec2;

class TutorialTest : public scenetest::GameSceneHarness<> {
protected:
    void SetUp() override {
        Screens::Install();
        TutorialManager::Install();
        TutorialManager::skipTut = false;
        services::TutorialBegin = [this] { reported.push_back("tutorial_begin"); };
        services::TutorialComplete = [this] { reported.push_back("tutorial_complete"); };
        OpenGameScene(/*withInput=*/true, 2000);
    }
    void TearDown() override {
        CloseGameScene();
        TutorialManager::Uninstall();
        TutorialManager::skipTut = false;
        Screens::Uninstall();
        services::TutorialBegin = services::TutorialComplete = nullptr;
    }
    // The analytics reports of the tutorial, in order.
    std::vector<std::string> reported;

    // The scene again, as a launch with this profile opens it.
    void Reopen(int32_t level, int32_t session, std::vector<TutID> completed = {}) {
        User& user = User::Instance();
        user.SetItem(ItemID::PlayingLevel, level);
        user.userData.sessionCount = session;
        user.userData.completedTutID.clear();
        for (TutID id : completed) user.userData.completedTutID.push_back(static_cast<int32_t>(id));
        engine::SceneManager::LoadScene("GameScene");
        engine_->RunFrames(3);
    }
    static TutorialManager& Tut() { return *TutorialManager::Instance(); }
    static GameScene& Screen() { return *GameScene::main(); }

    static Vec2 Centre(const engine::Component& c) {
        auto* rt = engine::ui::RectTransform::Of(c.gameObject());
        std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*rt);
        return {r->x + r->w / 2, r->y + r->h / 2};
    }
    Vec2 SlotPoint(int2 pos) {
        GameManager* gm = GameManager::Instance();
        engine::Vec3 s = gm->mainCamera->WorldToScreenPoint(gm->board()->GetSlot(pos)->transform().position());
        return {s.x, s.y};
    }
    void Tap(Vec2 p) {
        engine::Input::InjectTap(p);
        engine_->RunFrames(4);
    }
    void Drag(Vec2 a, Vec2 b) {
        engine::Input::InjectDrag(a, b, 8);
        engine_->RunFrames(12);
    }
    // Does what the hand shows, as a player would.
    void FollowHand() {
        std::optional<TutorialManager::Gesture> g = Tut().Pointing();
        ASSERT_TRUE(g.has_value());
        if (g->to)
            Drag(g->from, *g->to);
        else
            Tap(g->from);
    }
    static bool HasUnitAt(int2 pos, ItemID id) {
        const DoiHinh& d = User::Instance().doiHinh();
        for (size_t i = 0; i < d.quanIDs.size(); ++i)
            if (d.quanSlots[i] == pos && d.quanIDs[i] == id) return true;
        return false;
    }
    static bool Completed(TutID id) { return User::Instance().IsCompletedTutID(id); }
};

TEST_F(TutorialTest, Level1BlocksEveryOtherTouchAndEndsWithTheHandOnPlay) {
    Reopen(0, 0);
    ASSERT_TRUE(Tut().IsShowning());
    EXPECT_EQ(reported, std::vector<std::string>{"tutorial_begin"});
    EXPECT_TRUE(Tut().Leading());
    EXPECT_FALSE(Screen().btnPlay->gameObject().activeSelf());
    EXPECT_FALSE(Screen().btnBuyMeele->gameObject().activeSelf());
    DoiHinh before = User::Instance().doiHinh();

    // Outside the lifted button nothing answers: the settings button, a drag on the board.
    Tap(Centre(*Screen().btnSetting));
    EXPECT_FALSE(ScreenHooks::HasPopup());
    Drag(SlotPoint(int2(2, 0)), SlotPoint(int2(2, 2)));
    EXPECT_EQ(User::Instance().doiHinh(), before);

    // The hand points at the ranged button: the unit goes to (0, 0).
    std::optional<TutorialManager::Gesture> g = Tut().Pointing();
    ASSERT_TRUE(g && !g->to);
    Vec2 ranged = Centre(*Screen().btnBuyRange);
    EXPECT_NEAR(g->from.x, ranged.x, 1);
    EXPECT_NEAR(g->from.y, ranged.y, 1);
    FollowHand();
    EXPECT_TRUE(HasUnitAt(int2(0, 0), ItemID::Danh_Xa_1));
    engine_->RunFrames(40);

    // The board step: the window over the board lets the drag through, the buttons stay blocked.
    ASSERT_TRUE(Tut().IsShowning());
    EXPECT_TRUE(GameManager::Instance()->board()->GetSlot(int2(2, 2))->isHighlighted());
    Tap(Centre(*Screen().btnSetting));
    EXPECT_FALSE(ScreenHooks::HasPopup());
    g = Tut().Pointing();
    ASSERT_TRUE(g && g->to);
    FollowHand();
    EXPECT_TRUE(HasUnitAt(int2(2, 2), ItemID::Danh_Gan_1));
    engine_->RunFrames(40);

    EXPECT_TRUE(Completed(TutID::Level1));
    EXPECT_FALSE(Tut().IsShowning());
    EXPECT_FALSE(Tut().Leading());
    EXPECT_TRUE(Screen().btnPlay->gameObject().activeInHierarchy());
    EXPECT_TRUE(Tut().hand->gameObject().activeInHierarchy());  // pointing at play
    // The layer is gone: the settings button answers again.
    Tap(Centre(*Screen().btnSetting));
    engine_->RunFrames(30);
    EXPECT_TRUE(ScreenHooks::HasPopup());
}

TEST_F(TutorialTest, Level2RewritesTheFormationAndCompletesWhenTheBattleStarts) {
    Reopen(1, 0, {TutID::Level1});
    ASSERT_TRUE(Tut().IsShowning());
    // A formation holding a Danh_Xa_1 becomes Danh_Gan_1 at (2, 2) and Danh_Xa_1 at (0, 0), (4, 0).
    const DoiHinh& d = User::Instance().doiHinh();
    EXPECT_EQ(d.quanIDs.size(), 3u);
    EXPECT_TRUE(HasUnitAt(int2(2, 2), ItemID::Danh_Gan_1));
    EXPECT_TRUE(HasUnitAt(int2(0, 0), ItemID::Danh_Xa_1));
    EXPECT_TRUE(HasUnitAt(int2(4, 0), ItemID::Danh_Xa_1));
    EXPECT_EQ(GameManager::Instance()->board()->GetUnits(CharacterSide::Player).size(), 3u);

    FollowHand();  // the melee button: the unit goes to (2, 0)
    EXPECT_TRUE(HasUnitAt(int2(2, 0), ItemID::Danh_Gan_1));
    engine_->RunFrames(40);
    FollowHand();  // onto its twin at (2, 2)
    EXPECT_TRUE(HasUnitAt(int2(2, 2), ItemID::Danh_Gan_2));
    engine_->RunFrames(40);
    EXPECT_FALSE(Tut().IsShowning());
    EXPECT_FALSE(Completed(TutID::Level2));
    EXPECT_EQ(reported, std::vector<std::string>{"tutorial_complete"});

    Tap(Centre(*Screen().btnPlay));
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Playing);
    EXPECT_TRUE(Completed(TutID::Level2));
}

TEST_F(TutorialTest, ASkipEndsItForGoodAndTheTutorialsPlacesWithIt) {
    Reopen(0, 0);
    ASSERT_TRUE(Tut().IsShowning());
    Tap(Centre(*Tut().btnSkip));
    EXPECT_FALSE(Tut().IsShowning());
    for (TutID id : {TutID::Level1, TutID::Level2, TutID::MergeLine}) EXPECT_TRUE(Completed(id));
    EXPECT_TRUE(Screen().btnPlay->gameObject().activeInHierarchy());
    EXPECT_TRUE(Screen().btnBuyMeele->gameObject().activeInHierarchy());

    // With (2, 0) empty a melee unit now goes to the front-most free cell, not the back row.
    Drag(SlotPoint(int2(2, 0)), SlotPoint(int2(1, 1)));
    ASSERT_FALSE(HasUnitAt(int2(2, 0), ItemID::Danh_Gan_1));
    Tap(Centre(*Screen().btnBuyMeele));
    EXPECT_FALSE(HasUnitAt(int2(2, 0), ItemID::Danh_Gan_1));
    EXPECT_TRUE(HasUnitAt(int2(0, 2), ItemID::Danh_Gan_1));

    // The same profile, opened again in its first launch: nothing is shown.
    engine::SceneManager::LoadScene("GameScene");
    engine_->RunFrames(3);
    EXPECT_FALSE(Tut().IsShowning());
}

// Which launch is led into which tutorial.
struct StartCase {
    const char* name;
    int32_t level, session;
    std::vector<TutID> completed;
    bool skip;
    TutID expected;
};

class TutorialStart : public TutorialTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TutorialStart, OnlyANewPlayersFirstLaunchIsLed) {
    const StartCase& c = GetParam();
    TutorialManager::skipTut = c.skip;
    Reopen(c.level, c.session, c.completed);
    EXPECT_EQ(Tut().IsShowning(), c.expected != TutID::None);
    if (c.expected != TutID::None) {
        EXPECT_EQ(Tut().showingTutID, c.expected);
        EXPECT_FALSE(Screen().btnPlay->gameObject().activeSelf());
    } else {
        EXPECT_FALSE(Tut().blockRaycast->gameObject().activeInHierarchy());
        EXPECT_TRUE(Screen().btnPlay->gameObject().activeInHierarchy());
    }
    if (c.skip) {
        for (TutID id : {TutID::Level1, TutID::Level2, TutID::MergeLine}) EXPECT_TRUE(Completed(id)) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Launches, TutorialStart,
    ::testing::Values(StartCase{"NewPlayerLevel0", 0, 0, {}, false, TutID::Level1},
                      StartCase{"NewPlayerLevel1", 1, 0, {TutID::Level1}, false, TutID::Level2},
                      StartCase{"SecondLaunch", 0, 1, {}, false, TutID::None},
                      StartCase{"Level1Done", 0, 0, {TutID::Level1}, false, TutID::None},
                      StartCase{"PassedLevel2", 1, 0, {TutID::Level1, TutID::Level2}, false, TutID::None},
                      StartCase{"BeyondLevel2", 2, 0, {}, false, TutID::None},
                      StartCase{"SkipFlag", 0, 0, {}, true, TutID::None}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
