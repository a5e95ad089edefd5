/*
 * Checks the listener list behind Event: calls run in the order of adding, removal matches
 * receiver and handler together, and the list may change while Invoke is walking it. Most handlers
 * append to the fixture's log, so a test reads from it who ran, in what order and with which
 * amount. The last test turns to the static events of GameEvent, which outlive a single test and
 * are emptied together by ClearDelegates.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Event.h"
#include "board/GameEvent.h"

using namespace game;

namespace {

// A free function has no receiver to carry the log, so FreeHandler reaches it through this
// pointer. It is valid only between SetUp and TearDown, because the vector belongs to the fixture.
std::vector<std::string>* gLog = nullptr;

// Holds the log by reference, so the log must outlive the receiver. OnGold is non-const and Peek
// is const, which makes the tests cover both kinds of member function pointer.
struct Base {
    std::vector<std::string>& log;
    std::string name;
    void OnGold(ItemID id, int amount) {
        log.push_back(name + ":" + ToString(id) + "=" + std::to_string(amount));
    }
    void Peek(ItemID, int) const { log.push_back(name + ":peek"); }
};
// Adds no members; it makes the receiver's type differ from the class named in &Base::OnGold, so
// listeners have to accept inherited methods.
struct Screen : Base {};

void FreeHandler(ItemID, int amount) {
    gLog->push_back("free:" + std::to_string(amount));
}

struct EventTest : ::testing::Test {
    std::vector<std::string> log;
    Event<ItemID, int> e;
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
};

}  // namespace

TEST_F(EventTest, CallsInOrderAndTwiceWhenAddedTwice) {
    Screen a{{log, "a"}}, b{{log, "b"}};
    e.Invoke(ItemID::Gold, 1);  // no listeners: nothing happens
    e.AddListener(&a, &Base::OnGold);
    e.AddListener(&FreeHandler);
    e.AddListener(&b, &Base::OnGold);
    // The same receiver and method are not merged: a is called twice, each time at the place where
    // it was added.
    e.AddListener(&a, &Base::OnGold);
    // Lambdas cannot be compared with each other, so the string serves as the handler's identity
    // for a later removal.
    e.AddListener(&b, "lambda", [&](ItemID, int v) { log.push_back("lambda:" + std::to_string(v)); });
    e.AddListener(&b, &Base::Peek);
    e.Invoke(ItemID::Gold, 5);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a:Gold=5", "free:5", "b:Gold=5", "a:Gold=5", "lambda:5", "b:peek"}));
}

TEST_F(EventTest, RemovalMatchesReceiverAndHandlerExactly) {
    Screen a{{log, "a"}}, b{{log, "b"}};
    e.AddListener(&a, &Base::OnGold);
    e.AddListener(&b, &Base::OnGold);
    e.AddListener(&a, &Base::Peek);
    e.AddListener(&a, "t1", [&](ItemID, int) { log.push_back("t1"); });
    e.AddListener(&a, "t2", [&](ItemID, int) { log.push_back("t2"); });
    e.AddListener(&FreeHandler);
    e.RemoveListener(&a, &Base::OnGold);  // not b's, not a's other method
    e.RemoveListener(&a, "t1");
    e.RemoveListener(&FreeHandler);
    e.RemoveListener(&b, "t2");  // wrong receiver: nothing
    e.Invoke(ItemID::Gold, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"b:Gold=1", "a:peek", "t2"}));
    log.clear();
    // Drops whatever the receiver still has, here Peek and "t2", and leaves b subscribed.
    e.RemoveListeners(&a);
    e.Invoke(ItemID::Gold, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"b:Gold=2"}));
    e.RemoveAllListeners();
    e.Invoke(ItemID::Gold, 3);
    EXPECT_EQ(e.ListenerCount(), 0);
    // The log still holds just the entry from the raise with 2, so the raise with 3 reached
    // nobody.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(EventTest, RemoveThenAddSubscribesOnce) {
    Screen a{{log, "a"}};
    for (int setup = 0; setup < 3; ++setup) {
        // Nothing is registered on the first pass, and removing an absent listener does no harm.
        // Each later pass takes out the one added before it, so one remains after three rounds.
        e.RemoveListener(&a, &Base::OnGold);
        e.AddListener(&a, &Base::OnGold);
    }
    e.Invoke(ItemID::Ads, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Ads=1"}));
}

TEST_F(EventTest, HandlersMayChangeTheEventWhileItRuns) {
    Screen a{{log, "a"}}, b{{log, "b"}};
    // The first handler removes itself and b, and adds c: b is skipped, c waits for the next raise.
    e.AddListener(&a, "first", [&](ItemID, int v) {
        log.push_back("first:" + std::to_string(v));
        // The running handler removes itself and then goes on using its captures, so the event
        // must keep the callable alive until the call returns.
        e.RemoveListener(&a, "first");
        e.RemoveListener(&b, &Base::OnGold);
        e.AddListener(&a, "c", [&](ItemID, int w) { log.push_back("c:" + std::to_string(w)); });
        // The inner raise sees a's OnGold and "c", logging a:Gold=2 and c:2. The outer raise then
        // resumes, skips the removed b, logs a:Gold=1 and passes over "c", which was added after
        // it began.
        if (v == 1) e.Invoke(ItemID::Gold, 2);  // raised again from inside
    });
    e.AddListener(&b, &Base::OnGold);
    e.AddListener(&a, &Base::OnGold);
    e.Invoke(ItemID::Gold, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1", "a:Gold=2", "c:2", "a:Gold=1"}));
    log.clear();
    e.Invoke(ItemID::Gold, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Gold=3", "c:3"}));
}

TEST_F(EventTest, ClearingFromInsideAHandlerStopsTheRest) {
    Screen a{{log, "a"}};
    // OnGold sits behind this handler in the list, so the empty log shows that the current raise
    // stops calling listeners once they are cleared.
    e.AddListener(&a, "clear", [&](ItemID, int) { e.RemoveAllListeners(); });
    e.AddListener(&a, &Base::OnGold);
    e.Invoke(ItemID::Gold, 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(e.ListenerCount(), 0);
}

TEST(GameEvent, ClearDelegatesEmptiesEveryEvent) {
    int calls = 0;
    // Only the address matters: it is the receiver under which all the listeners are registered.
    int tag = 0;
    // The generic parameter pack lets one lambda fit every event signature.
    auto count = [&](auto&&...) { ++calls; };
    GameEvent::OnMouseDown.AddListener(&tag, "t", count);
    GameEvent::OnMouseMove.AddListener(&tag, "t", count);
    GameEvent::OnMouseUp.AddListener(&tag, "t", count);
    GameEvent::OnGameStateChanged.AddListener(&tag, "t", count);
    GameEvent::OnItemChanged.AddListener(&tag, "t", count);
    GameEvent::OnCharacterDie.AddListener(&tag, "t", count);
    GameEvent::OnDoiHinhChanged.AddListener(&tag, "t", count);
    GameEvent::OnStartGame.AddListener(&tag, "t", count);
    GameEvent::OnEndGame.AddListener(&tag, "t", count);
    GameEvent::OnCharacterPlayerDie.AddListener(&tag, "t", count);
    GameEvent::OnCharacterEnemyDie.AddListener(&tag, "t", count);
    GameEvent::OnMerge.AddListener(&tag, "t", count);
    GameEvent::OnGameSpriteChanged.AddListener(&tag, "t", count);
    GameEvent::OnPopupChanged.AddListener(&tag, "t", count);
    GameEvent::OnSoloWin.AddListener(&tag, "t", count);
    GameEvent::OnUpLevelHero.AddListener(&tag, "t", count);
    GameEvent::OnUnlockHero.AddListener(&tag, "t", count);
    GameEvent::OnChangeUsingHero.AddListener(&tag, "t", count);
    GameEvent::OnUpStarHero.AddListener(&tag, "t", count);
    GameEvent::OnChangeShowingHero.AddListener(&tag, "t", count);
    GameEvent::OnEvolveChanged.AddListener(&tag, "t", count);
    GameEvent::OnInitController.AddListener(&tag, "t", count);
    GameEvent::OnShowTutUI.AddListener(&tag, "t", count);
    GameEvent::OnClickTutUI.AddListener(&tag, "t", count);
    GameEvent::OnMoveUnitTut.AddListener(&tag, "t", count);
    GameEvent::OnchangeUsingSkill.AddListener(&tag, "t", count);
    GameEvent::OnUnlockSkillByAds.AddListener(&tag, "t", count);
    GameEvent::OnKillICE.AddListener(&tag, "t", count);
    GameEvent::OnUserBonusLevelChangedDoiHinh.AddListener(&tag, "t", count);
    GameEvent::OnClickMergeline.AddListener(&tag, "t", count);
    GameEvent::OnCardNotice.AddListener(&tag, "t", count);
    GameEvent::OnCollectionNotice.AddListener(&tag, "t", count);
    GameEvent::OnShopNotice.AddListener(&tag, "t", count);
    GameEvent::OnItemChanged.Invoke(ItemID::Gold, 10);
    // Exactly one call shows that raising one event does not reach the listeners of the others.
    EXPECT_EQ(calls, 1);

    GameEvent::ClearDelegates();
// GL_GAME_EVENTS applies this macro to each event in its list, and the variadic part absorbs the
// remaining arguments. An event added there is checked automatically but needs its own AddListener
// line above, or it passes without ever having had a listener.
#define GL_EXPECT_EMPTY(name, ...) EXPECT_EQ(GameEvent::name.ListenerCount(), 0) << #name;
    GL_GAME_EVENTS(GL_EXPECT_EMPTY)
#undef GL_EXPECT_EMPTY
    GameEvent::OnItemChanged.Invoke(ItemID::Gold, 10);
    GameEvent::OnShowTutUI.Invoke(TutUI::BtnStart, true);
    EXPECT_EQ(calls, 1);
}
