/*
 * Checks the wait objects that routines suspend on, both by polling KeepWaiting directly and by
 * running a routine on a live component. The cache returns one shared object per duration and
 * clock, and the custom waits end after a delay or when a predicate turns false. Time moves only
 * through the fixture's RunSeconds.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/Waits.h"
#include "platform/Time.h"

using namespace game;

namespace {

struct Runner : engine::ComponentT<Runner> {
    // Stays at -1 until a routine has passed its wait, so a negative value means still waiting.
    double doneAt = -1;
    engine::Routine WaitOne() {
        co_await WaitForSecondsCache::WAIT_ONE;
        doneAt = engine::Time::timeAsDouble();
    }
    // The wait is taken by reference, so it must outlive the routine that awaits it.
    engine::Routine WaitCustom(engine::CustomWait& wait) {
        co_await wait;
        doneAt = engine::Time::timeAsDouble();
    }
};

class Waits : public coretest::CoreTest {
protected:
    Runner* runner = nullptr;
    void SetUp() override {
        CoreTest::SetUp();
        runner = engine::SceneObject::Create("Runner")->AddComponent<Runner>();
    }
};

}  // namespace

TEST_F(Waits, CachedWaitsAreSharedPerNumber) {
    EXPECT_EQ(&WaitForSecondsCache::Get(0.25f), &WaitForSecondsCache::Get(0.25f));
    EXPECT_NE(&WaitForSecondsCache::Get(0.25f), &WaitForSecondsCache::Get(0.5f));
    EXPECT_NE(&WaitForSecondsCache::Get(0.25f), &WaitForSecondsCache::GetRealTime(0.25f));
    EXPECT_EQ(WaitForSecondsCache::GetRealTime(3).kind(), engine::Wait::Kind::RealSeconds);
    EXPECT_EQ(WaitForSecondsCache::WAIT_TWO.seconds(), 2.0f);
    EXPECT_EQ(WaitForSecondsCache::WAIT_REAL_ONE.kind(), engine::Wait::Kind::RealSeconds);
}

TEST_F(Waits, WaitOneUsesGameTime) {
    double start = engine::Time::timeAsDouble();
    runner->StartRoutine(runner->WaitOne());
    RunSeconds(0.9);
    EXPECT_LT(runner->doneAt, 0);
    RunSeconds(0.2);
    // The routine resumes on a frame, so the end may miss the full second by up to 1/30 s.
    EXPECT_NEAR(runner->doneAt - start, 1.0, 1.0 / 30);
}

TEST_F(Waits, MyWaitForSecondsPollsAndResets) {
    MyWaitForSeconds wait(0.5f);
    EXPECT_TRUE(wait.KeepWaiting());
    RunSeconds(0.3);
    EXPECT_TRUE(wait.KeepWaiting());
    wait.Reset();
    // Without the reset 0.6 s would have passed and the wait would be over. After it, 0.3 + 0.25 =
    // 0.55 s exceeds the 0.5 s limit.
    RunSeconds(0.3);
    EXPECT_TRUE(wait.KeepWaiting());  // restarted: 0.3 of 0.5 s
    RunSeconds(0.25);
    EXPECT_FALSE(wait.KeepWaiting());
}

TEST_F(Waits, WaitForSecondsWhileEndsOnThePredicateOrTheDelay) {
    bool busy = true;
    WaitForSecondsWhile untilFree([&] { return busy; }, 10);
    WaitForSecondsWhile capped([] { return true; }, 0.5f);
    runner->StartRoutine(runner->WaitCustom(capped));
    EXPECT_TRUE(untilFree.KeepWaiting());
    RunSeconds(0.4);
    EXPECT_LT(runner->doneAt, 0);
    RunSeconds(0.2);
    EXPECT_GT(runner->doneAt, 0);  // the delay ran out while the predicate still held
    // Only about 0.6 of its 10 s have passed, so here the predicate ends the wait.
    busy = false;
    EXPECT_FALSE(untilFree.KeepWaiting());
}
