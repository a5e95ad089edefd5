// The popup protocol in the game scene: opening order, the open-order list, closing, the back
// key, the game state and the time scale.

#include <gtest/gtest.h>

#include "board/GameEvent.h"
#include "game/GameManager.h"
#include "platform/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/PopupAnimator.h"
#include "ui/PopupFixture.h"

namespace popuptest {
namespace {

using game::GameManager;
using game::GameState;

GameState State() { return GameManager::Instance()->state(); }

// A popup type that no probe template builds: asking for it by a probe's identifier gives the
// wrong-type case.
class PopupManagerTestOther : public engine::ComponentT<PopupManagerTestOther, Popup> {};

// Doesn't call Screens::Install, unlike PopupSceneTest, so the scene opens without a popup
// manager.
class NoScreensTest : public scenetest::GameSceneHarness<> {};

TEST_F(NoScreensTest, GameSceneWithoutScreensHasEmptyHooks) {
    OpenGameScene(false, 0);
    EXPECT_EQ(PopupManager::Instance(), nullptr);
    EXPECT_FALSE(game::ScreenHooks::Open(PopupID::PopupSpin));
    EXPECT_EQ(game::ScreenHooks::ShowingPopup(), PopupID::None);
    EXPECT_FALSE(game::ScreenHooks::HasPopup());
    CloseGameScene();
}

TEST_F(PopupSceneTest, GameSceneHasTheManagerAndItsHooks) {
    ASSERT_NE(PopupManager::Instance(), nullptr);
    EXPECT_TRUE(manager().isInit);
    // The loading popup is preloaded: listed, not open.
    ASSERT_NE(manager().GetPopup(PopupID::PopupLoading), nullptr);
    EXPECT_FALSE(manager().hasPopup());
    EXPECT_EQ(game::ScreenHooks::ShowingPopup(), PopupID::None);
    EXPECT_TRUE(game::ScreenHooks::Open(kPlain.id));
    EXPECT_EQ(game::ScreenHooks::ShowingPopup(), kPlain.id);
    EXPECT_TRUE(game::ScreenHooks::HasPopup());
    EXPECT_TRUE(game::ScreenHooks::IsPopupActive(kPlain.id));
}

TEST_F(PopupSceneTest, OpeningRunsCallbackThenShowHookThenNotifiesAfterTheClip) {
    std::vector<int> changes;
    // Both events are static and the lambdas refer to locals of this test, so they're removed by
    // the same owner and name before it ends.
    game::GameEvent::OnPopupChanged.AddListener(this, "probe", [&](int n) {
        changes.push_back(n);
        calls.push_back("OnPopupChanged " + std::to_string(n));
    });
    int shownDone = 0;
    PopupManager::OnShowDone.AddListener(this, "probe", [&](PopupID id, Popup&) {
        EXPECT_EQ(id, kAnimated.id);
        ++shownDone;
    });
    bool wasActiveInCallback = true;
    ProbePopup* p = Open(kAnimated.id, [&](ProbePopup& popup) {
        wasActiveInCallback = popup.isShown();
        calls.push_back("onOpened");
        popup.onOpen.AddListener([] { calls.push_back("onOpen"); });
    });
    ASSERT_NE(p, nullptr);
    // A first opening: the callback sees the new, still inactive copy.
    EXPECT_FALSE(wasActiveInCallback);
    // No frame has been run since Open was called: callback, onOpen, OnShow and the notice all
    // happen within the call. Only OnShowDone has to wait for the clip.
    EXPECT_EQ(calls, (std::vector<std::string>{"onOpened", "onOpen", "OnShow PopupDailyGift", "OnPopupChanged 1"}));
    EXPECT_EQ(p->animator.Get()->GetCurrentAnimatorStateInfo().name, "Open");
    EXPECT_EQ(State(), GameState::Popup);
    EXPECT_EQ(shownDone, 0);
    // 0.35 s is 21 frames plus the one RunRealSeconds adds, 22 in all, against 18 for the clip.
    RunRealSeconds(0.35f);  // the "Open" clip is 0.3 s
    EXPECT_EQ(calls.back(), "OnShowDone PopupDailyGift");
    EXPECT_EQ(shownDone, 1);
    game::GameEvent::OnPopupChanged.RemoveListener(this, "probe");
    PopupManager::OnShowDone.RemoveListener(this, "probe");
}

TEST_F(PopupSceneTest, OpeningTheTopPopupDoesNothingAndAnOpenOneBelowComesBackOnTop) {
    int callbacks = 0;
    ProbePopup* a = Open(kAnimated.id, [&](ProbePopup&) { ++callbacks; });
    // The popup is already on top, so neither the callback nor a second list entry follows.
    Open(kAnimated.id, [&](ProbePopup&) { ++callbacks; });
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(manager().popups.size(), 2u);  // the loading popup and one opening

    ProbePopup* b = Open(kPlain.id);
    EXPECT_EQ(manager().showingPopup(), kPlain.id);
    // Lets the first opening's OnShowDone go by before calls is cleared, so that the list below
    // starts with the reopening.
    RunRealSeconds(0.35f);
    calls.clear();
    // The plain popup covers it now, so this is a real opening again: the callback runs and the
    // clip restarts on the same object, without a new copy.
    Open(kAnimated.id, [&](ProbePopup&) { ++callbacks; });
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(calls.front(), "OnShow PopupDailyGift");
    EXPECT_EQ(a->animator.Get()->GetCurrentAnimatorStateInfo().name, "Open");
    EXPECT_EQ(manager().showingPopup(), kAnimated.id);
    // Listed again, and drawn on top.
    EXPECT_EQ(manager().GetOpeningPopups(), (std::vector<Popup*>{a, b, a}));
    // Children are drawn in order, so the top popup has to be the manager's last child.
    EXPECT_EQ(&manager().gameObject().GetChild(manager().gameObject().childCount() - 1)->transform(), &a->transform());
}

TEST_F(PopupSceneTest, ShowingPopupFollowsTheOpenOrder) {
    Open(kPlain.id);
    ProbePopup* b = Open(kAnimated.id);
    EXPECT_EQ(manager().showingPopup(), kAnimated.id);
    b->Close();
    RunRealSeconds(0.6f);
    EXPECT_EQ(manager().showingPopup(), kPlain.id);
    manager().OnClosePopup<ProbePopup>(kPlain.id);
    EXPECT_EQ(manager().showingPopup(), PopupID::None);
    EXPECT_FALSE(manager().hasPopup());
}

TEST_F(PopupSceneTest, PopupWithoutAnimatorClosesAtOnceAndWithOneHalfASecondLater) {
    std::vector<std::string> events;
    ProbePopup* plain = Open(kPlain.id, [&](ProbePopup& p) {
        p.onClose.AddListener([&] { events.push_back("onClose plain"); });
        p.onCloseDone.AddListener([&] { events.push_back("onCloseDone plain"); });  // dropped on disable
    });
    plain->Close();
    EXPECT_FALSE(plain->isShown());
    EXPECT_EQ(events, (std::vector<std::string>{"onClose plain"}));

    ProbePopup* animated = Open(kAnimated.id);
    RunRealSeconds(0.35f);
    animated->Close();
    EXPECT_EQ(animated->animator.Get()->GetCurrentAnimatorStateInfo().name, "Close");
    // 25 frames, about 0.42 s, fall short of the 0.5 s close; the 10 after them bring it to 35
    // frames, about 0.58 s, and past it.
    RunRealSeconds(0.4f);
    EXPECT_TRUE(animated->isShown());
    RunRealSeconds(0.15f);
    EXPECT_FALSE(animated->isShown());
}

TEST_F(PopupSceneTest, ClosingAPopupThatIsClosingOnlySetsPrepare) {
    ProbePopup* p = Open(kAnimated.id);
    int closes = 0;
    p->onClose.AddListener([&] { ++closes; });
    p->Close();
    EXPECT_TRUE(p->isClosing);
    // Set by hand so that the Prepare that follows can only come from the second Close.
    GameManager::Instance()->SetState(GameState::Popup);
    p->Close();
    EXPECT_EQ(State(), GameState::Prepare);
    RunRealSeconds(0.6f);
    // onClose belongs to the first Close; the second neither raises it again nor keeps the popup
    // from going away.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(p->isShown());
}

TEST_F(PopupSceneTest, SkipCloseKeepsThePopupOpen) {
    ProbePopup* p = Open(kPlain.id);
    p->skipClose = true;
    p->Close();
    EXPECT_TRUE(p->isShown());
    // The state goes back to Prepare even though the popup stays.
    EXPECT_EQ(State(), GameState::Prepare);
}

TEST_F(PopupSceneTest, TimeScaleFollowsThePopupsOfTheGameScene) {
    Open(kAnimated.id);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    ProbePopup* pausing = Open(kPausing.id);
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // Closing one of two leaves the scale as the other set it.
    manager().OnClosePopup<ProbePopup>(kAnimated.id);
    RunRealSeconds(0.6f);
    EXPECT_TRUE(pausing->isShown());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    // The last one gives the time back, and the board its Prepare state.
    pausing->Close();
    RunRealSeconds(0.6f);
    EXPECT_FALSE(manager().hasPopup());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_EQ(State(), GameState::Prepare);
}

TEST_F(PopupSceneTest, PopupChangedCountsOpenPopups) {
    std::vector<int> changes;
    game::GameEvent::OnPopupChanged.AddListener(this, "count", [&](int n) { changes.push_back(n); });
    ProbePopup* a = Open(kPlain.id);
    ProbePopup* b = Open(kAnimated.id);
    a->Close();
    b->Close();
    RunRealSeconds(0.6f);
    // Opening gives 1 and 2, since the preloaded loading popup isn't counted; closing gives 1 and
    // 0.
    EXPECT_EQ(changes, (std::vector<int>{1, 2, 1, 0}));
    game::GameEvent::OnPopupChanged.RemoveListener(this, "count");
}

TEST_F(PopupSceneTest, BackKeyClosesTheTopPopupOnlyAndTwice) {
    ProbePopup* below = Open(kPlain.id);
    ProbePopup* top = Open(kAnimated.id);
    RunRealSeconds(0.35f);
    calls.clear();
    engine::Input::InjectBack();
    // One frame is enough to read the key, and short of the 0.1 s, 6 frames, before the repeated
    // close.
    engine_->RunFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Close PopupDailyGift"}));
    EXPECT_TRUE(top->isClosing);
    RunRealSeconds(0.15f);
    // The second close 0.1 s later runs the override's own steps once more.
    EXPECT_EQ(calls, (std::vector<std::string>{"Close PopupDailyGift", "Close PopupDailyGift"}));
    // By the end of this wait the popup has had 42 frames, 0.7 s, since the key: it is gone, and
    // the repeated close hasn't passed on to the one below.
    RunRealSeconds(0.5f);
    EXPECT_FALSE(top->isShown());
    EXPECT_TRUE(below->isShown());
    // The next back key takes the one below.
    engine::Input::InjectBack();
    engine_->RunFrames(2);
    EXPECT_FALSE(below->isShown());
}

TEST_F(PopupSceneTest, BackKeyLeavesTheWinScreenAndWhatLiesBelowIt) {
    ProbePopup* below = Open(kPlain.id);
    ProbePopup* win = Open(kGameWin.id);
    for (int i = 0; i < 2; ++i) {
        engine::Input::InjectBack();
        // 0.7 s outlasts the repeated close at 0.1 s and the half second an animated close takes,
        // so a late effect of the key would show.
        RunRealSeconds(0.7f);
    }
    EXPECT_TRUE(win->isShown());
    EXPECT_TRUE(below->isShown());
    EXPECT_EQ(manager().showingPopup(), kGameWin.id);
}

TEST_F(PopupSceneTest, CloseButtonClosesAndRunTimeListenersGoWithTheClose) {
    int opened = 0;
    ProbePopup* p = Open(kPlain.id, [&](ProbePopup& popup) { popup.onOpen.AddListener([&] { ++opened; }); });
    EXPECT_EQ(opened, 1);
    ASSERT_TRUE(p->btnClose.Get());
    p->btnClose.Get()->onClick.Invoke();
    EXPECT_FALSE(p->isShown());
    // Shown again without a callback: the listener of the first opening is gone.
    Open(kPlain.id);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(p->isShown());
}

TEST_F(PopupSceneTest, DisableAllPopupHidesWithoutEvents) {
    int closes = 0;
    Open(kPlain.id, [&](ProbePopup& p) { p.onClose.AddListener([&] { ++closes; }); });
    Open(kAnimated.id);
    // The animated popup goes at once too, without its half-second close, and no onClose is raised
    // for the plain one.
    manager().DisableAllPopup();
    EXPECT_FALSE(manager().hasPopup());
    EXPECT_EQ(closes, 0);
}

TEST_F(PopupSceneTest, MissingTemplateIsOneErrorLineAndNothingShown) {
    engine::Log::Capture log;
    manager().OpenPopup<Popup>(PopupID::PopupLeaderBoard);
    EXPECT_FALSE(game::ScreenHooks::Open(PopupID::PopupRevive));
    engine_->RunFrames(2);
    EXPECT_TRUE(log.ContainsError("No popup template for PopupLeaderBoard"));
    EXPECT_TRUE(log.ContainsError("No popup template for PopupRevive"));
    EXPECT_FALSE(manager().hasPopup());
    // A failed opening must not leave the game in the Popup state, as there is no popup whose
    // close would end it.
    EXPECT_EQ(State(), GameState::Prepare);
    // Closing one that never was is the caller's error, reported, and harmless.
    manager().OnClosePopup<Popup>(PopupID::PopupRevive);
    EXPECT_TRUE(log.ContainsError("never opened"));
}

TEST_F(PopupSceneTest, AskingForTheWrongTypeSkipsTheCallbackWithAnError) {
    engine::Log::Capture log;
    bool called = false;
    // The template for kPlain builds a ProbePopup, which is not of the type asked for. The popup
    // opens all the same; only the callback, which could not be given its argument, is left out.
    manager().OpenPopup<PopupManagerTestOther>(kPlain.id, [&](PopupManagerTestOther&) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.ContainsError("is not of the type"));
    EXPECT_TRUE(manager().IsPopupActive(kPlain.id));
}

}  // namespace
}  // namespace popuptest

namespace popuptest {
namespace {

// PopupSceneTest opens its scene in SetUp; here the failing templates have to be added before the
// opening, so the test does its own setup and cleanup.
class BrokenTemplateTest : public scenetest::GameSceneHarness<> {};

TEST_F(BrokenTemplateTest, BuilderThatFailsLeavesItsPopupOutAndTheGamePlays) {
    engine::Log::Capture log;
    game::Screens::Install();
    // The return type is spelled out because a body that only throws would be deduced as void.
    game::PopupTemplates::Add(PopupID::PopupRevive, []() -> std::unique_ptr<engine::SceneObject> {
        throw std::runtime_error("its art is missing");
    });
    game::PopupTemplates::Add(PopupID::PopupPause, [] {
        std::unique_ptr<engine::SceneObject> root;
        game::PopupTemplates::NewRoot<Popup>(PopupID::PopupQuitGame, root);  // the wrong identifier
        return root;
    });
    // The builders run while the scene opens: both errors are expected right after it, before
    // anything asks for these popups. The log capture therefore starts ahead of it.
    OpenGameScene(false, 0);
    EXPECT_TRUE(log.ContainsError("The popup template PopupRevive could not be built: its art is missing"));
    EXPECT_TRUE(log.ContainsError("The popup template PopupPause is left out"));
    EXPECT_FALSE(game::ScreenHooks::Open(PopupID::PopupRevive));
    // One bad template must not take the others with it: PopupNotice still opens.
    EXPECT_TRUE(game::ScreenHooks::Open(PopupID::PopupNotice));
    engine_->RunFrames(2);
    EXPECT_EQ(game::ScreenHooks::ShowingPopup(), PopupID::PopupNotice);
    // The scene closes before its templates go, the same order as in PopupSceneTest::TearDown.
    // Templates and time scale aren't part of the scene, so they are put back by hand for later
    // tests.
    CloseGameScene();
    game::PopupTemplates::Remove(PopupID::PopupRevive);
    game::PopupTemplates::Remove(PopupID::PopupPause);
    game::Screens::Uninstall();
    engine::Time::SetTimeScale(1);
}

}  // namespace
}  // namespace popuptest
