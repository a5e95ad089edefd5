/*
 * Tests the coroutines that a component owns, and the generators they can drive. A test starts a
 * routine on a component, steps the engine by a known number of frames and reads flags, traces or
 * Guard counts that the routine writes through pointers. StartRoutine runs the body up to its
 * first suspension; later steps run within a frame, between Update and LateUpdate. Disabling,
 * deactivating or destroying the owner ends its routines and destroys their frames.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "EngineFixture.h"
#include "platform/Generator.h"
#include "platform/Time.h"
#include "platform/scene/SceneManager.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Counts RAII locals of routine frames that are still alive.
struct Guard {
    int* live;
    // The counter must outlive the coroutine frame, since the destructor writes through the same
    // pointer.
    explicit Guard(int* l) : live(l) { ++*live; }
    ~Guard() { --*live; }
};

// Has no behaviour of its own: it only gives routines an owner.
struct Host : ComponentT<Host> {};

class Routines : public EngineTest {
protected:
    Host* NewHost(const char* name = "host") { return SceneObject::Create(name)->AddComponent<Host>(); }
    // Frames until done becomes true (or -1 after limit).
    int FramesUntil(const bool& done, int limit = 1000) {
        // A frame runs before the first look at done, so the smallest result is 1. The flag is
        // taken by reference to see the routine's write.
        for (int i = 1; i <= limit; ++i) {
            eng().RunFrame();
            if (done) return i;
        }
        return -1;
    }
};

// The wait is taken by value and so lives in the coroutine frame; done is only a pointer and must
// outlive the routine.
Routine Sleep(Wait w, bool* done) {
    co_await w;
    *done = true;
}

TEST_F(Routines, WaitsResumeAfterTheirTime) {
    struct Case {
        const char* name;
        Wait wait;
        int frames;  // at 60 frames per second
    };
    // Game and real seconds both come to 60 frames each here, so 1.5 seconds give 90. Even a wait
    // of zero suspends once.
    const Case cases[] = {
        {"next frame", NextFrame(), 1},
        {"zero seconds still costs a frame", WaitSeconds(0), 1},
        {"1.5 game seconds", WaitSeconds(1.5f), 90},
        {"1 real second", WaitRealSeconds(1), 60},
    };
    for (const Case& c : cases) {
        bool done = false;
        NewHost()->StartRoutine(Sleep(c.wait, &done));
        EXPECT_FALSE(done) << c.name;
        EXPECT_EQ(FramesUntil(done), c.frames) << c.name;
    }
}

TEST_F(Routines, TimeScaleZeroStopsGameWaitsOnly) {
    Time::SetTimeScale(0);
    bool game = false, real = false;
    Host* h = NewHost();
    h->StartRoutine(Sleep(WaitSeconds(0.5f), &game));
    h->StartRoutine(Sleep(WaitRealSeconds(0.5f), &real));
    // 120 frames are two real seconds, ample for the real wait, while game time stands still.
    eng().RunFrames(120);
    EXPECT_TRUE(real);
    EXPECT_FALSE(game);
    Time::SetTimeScale(1);
    // The game wait gained nothing while time was stopped, so it still needs its full half second,
    // 30 frames.
    EXPECT_EQ(FramesUntil(game), 30);
}

TEST_F(Routines, ConditionWaitsAndCustomWaits) {
    struct Countdown : CustomWait {
        int n;
        explicit Countdown(int v) : n(v) {}
        // Counts its own calls: from 3, the first two leave 2 and 1 and go on waiting, the third
        // leaves 0 and lets go.
        bool KeepWaiting() override { return --n > 0; }
    };
    bool flag = false;
    bool untilDone = false, whileDone = false, refDone = false, sharedDone = false, readyDone = false;
    Countdown byRef(3);
    Host* h = NewHost();
    h->StartRoutine(Sleep(WaitUntil([&] { return flag; }), &untilDone));
    h->StartRoutine(Sleep(WaitWhile([&] { return !flag; }), &whileDone));
    h->StartRoutine(Sleep(Wait::Custom(std::make_shared<Countdown>(3)), &sharedDone));
    // The lambda captures nothing and takes its data as parameters, because these are copied into
    // the coroutine frame while a closure would die with this statement. The reference parameter
    // still needs byRef to outlive the routine; the shared_ptr above keeps its wait alive by
    // itself.
    h->StartRoutine([](Countdown& c, bool* d) -> Routine {
        co_await c;
        *d = true;
    }(byRef, &refDone));
    // A condition that already lets go does not suspend.
    h->StartRoutine(Sleep(WaitUntil([] { return true; }), &readyDone));
    EXPECT_TRUE(readyDone);

    eng().RunFrames(5);
    EXPECT_TRUE(sharedDone);
    EXPECT_TRUE(refDone);
    EXPECT_FALSE(untilDone);
    EXPECT_FALSE(whileDone);
    // Both conditions turn on this one flag, one of them negated, so the next frame must release
    // both.
    flag = true;
    eng().RunFrame();
    EXPECT_TRUE(untilDone);
    EXPECT_TRUE(whileDone);
}

Routine Inner(std::vector<std::string>* trace, int* live) {
    Guard g(live);
    trace->push_back("inner start");
    co_await NextFrame();
    trace->push_back("inner end");
}

// Stays suspended in the ten-second wait, or inside Inner before that, so a test can end it from
// outside and see by the Guards which frames are gone.
Routine Outer(std::vector<std::string>* trace, int* live) {
    Guard g(live);
    trace->push_back("outer start");
    co_await Inner(trace, live);
    trace->push_back("outer after inner");
    co_await WaitSeconds(10);
    trace->push_back("never");
}

TEST_F(Routines, NestedRoutineRunsToCompletionFirst) {
    std::vector<std::string> trace;
    int live = 0;
    Host* h = NewHost();
    h->StartRoutine(Outer(&trace, &live));
    // Awaiting a routine starts it at once, so both first steps run inside StartRoutine.
    EXPECT_EQ(trace, (std::vector<std::string>{"outer start", "inner start"}));
    EXPECT_EQ(live, 2);
    eng().RunFrame();
    // The frame that ends Inner also resumes Outer, which runs on to its own wait without losing a
    // frame.
    EXPECT_EQ(trace,
              (std::vector<std::string>{"outer start", "inner start", "inner end", "outer after inner"}));
    EXPECT_EQ(live, 1);  // the inner frame is gone
    EXPECT_EQ(h->routineCount(), 1u);
    Destroy(h);  // its frame points at this test's locals
    EXPECT_EQ(live, 0);
}

TEST_F(Routines, OwnerDisableDeactivateDestroyAndStopEndFrames) {
    enum class How { Disable, DeactivateParent, Destroy, StopOne, StopAll };
    // Each way of stopping gets a new owner and a new pair of frames, both suspended in Inner's
    // NextFrame.
    for (How how : {How::Disable, How::DeactivateParent, How::Destroy, How::StopOne, How::StopAll}) {
        std::vector<std::string> trace;
        int live = 0;
        SceneObject* parent = SceneObject::Create("parent");
        Host* h = SceneObject::Create("child", parent)->AddComponent<Host>();
        RoutineHandle r = h->StartRoutine(Outer(&trace, &live));
        ASSERT_EQ(live, 2);
        ASSERT_TRUE(h->IsRoutineRunning(r));
        switch (how) {
            case How::Disable:
                h->SetEnabled(false);
                break;
            case How::DeactivateParent:
                parent->SetActive(false);
                break;
            case How::Destroy:
                Destroy(parent);
                break;
            case How::StopOne:
                h->StopRoutine(r);
                break;
            case How::StopAll:
                h->StopAllRoutines();
                break;
        }
        EXPECT_EQ(live, 0) << int(how);  // RAII locals of both frames ran at once
        // Without the stop, Inner would have resumed in the first of these frames and made the
        // trace longer.
        eng().RunFrames(3);
        EXPECT_EQ(trace.size(), 2u) << int(how);
        // After Destroy the host is gone along with its parent, so h may not be read.
        if (how != How::Destroy) {
            EXPECT_FALSE(h->IsRoutineRunning(r));
            EXPECT_EQ(h->routineCount(), 0u);
        }
    }
}

TEST_F(Routines, RoutineThatStopsItsOwnerEndsAtItsNextSuspension) {
    int live = 0;
    bool after = false, never = false;
    Host* h = NewHost();
    h->StartRoutine([](Host* self, int* l, bool* a, bool* n) -> Routine {
        Guard g(l);
        co_await NextFrame();
        // The routine disables its owner from within its own step, so its frame is in use and
        // cannot be destroyed yet; that waits for the next co_await.
        self->SetEnabled(false);
        *a = true;  // the rest of this step still runs
        co_await NextFrame();
        *n = true;
    }(h, &live, &after, &never));
    eng().RunFrames(3);
    EXPECT_TRUE(after);
    EXPECT_FALSE(never);
    EXPECT_EQ(live, 0);
}

TEST_F(Routines, ExceptionIsLoggedAndEndsTheWholeChain) {
    int live = 0;
    bool parentResumed = false;
    Host* h = NewHost("thrower");
    h->StartRoutine([](int* l, bool* resumed) -> Routine {
        Guard g(l);
        // Throws after a suspension, so the exception starts in an engine frame and not inside
        // StartRoutine. It does not resume the awaiting routine, yet both Guards are released.
        co_await [](int* l2) -> Routine {
            Guard g2(l2);
            co_await NextFrame();
            throw std::runtime_error("bad step");
        }(l);
        *resumed = true;
    }(&live, &parentResumed));
    eng().RunFrames(2);
    EXPECT_TRUE(log().ContainsError("bad step"));
    // The error also names the owner's object, which is why this host has a name of its own.
    EXPECT_TRUE(log().ContainsError("thrower"));
    EXPECT_FALSE(parentResumed);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(h->routineCount(), 0u);
}

TEST_F(Routines, StartRefusedOnInactiveOwner) {
    SceneObject* o = SceneObject::Create("o");
    Host* h = o->AddComponent<Host>();
    o->SetActive(false);
    bool done = false;
    // A refused start returns a handle that tests false, and the log gives the reason.
    EXPECT_FALSE(h->StartRoutine(Sleep(NextFrame(), &done)));
    EXPECT_TRUE(log().ContainsError("not active"));
    // A component in a detached template counts as not active too.
    auto tmpl = SceneObject::CreateDetached("t");
    EXPECT_FALSE(tmpl->AddComponent<Host>()->StartRoutine(Sleep(NextFrame(), &done)));
}

TEST_F(Routines, RoutinesResumeAfterUpdateBeforeLateUpdate) {
    // Static because a local struct cannot use the automatic variables of the function around it.
    static std::vector<std::string>* trace;
    std::vector<std::string> t;
    trace = &t;
    struct Phases : ComponentT<Phases> {
        void Start() override {
            StartRoutine([]() -> Routine {
                for (;;) {
                    co_await NextFrame();
                    trace->push_back("routine");
                }
            }());
        }
        void Update() override { trace->push_back("update"); }
        void LateUpdate() override { trace->push_back("late"); }
    };
    SceneObject::Create("p")->AddComponent<Phases>();
    eng().RunFrames(2);
    // Start runs in the first frame, so the routine's NextFrame ends only in the second: update
    // and late, then update, routine and late.
    EXPECT_EQ(t, (std::vector<std::string>{"update", "late", "update", "routine", "late"}));
}

// The unit scheduler's pattern: a generator yields waits or state changes; a routine awaits them.
enum class Step { Continue, Finished };
using Yield = std::variant<Wait, Step>;

// The code after a yield runs only on the following Next call, so stage tells how far the body has
// come.
Generator<Yield> Task(int* stage) {
    *stage = 1;
    co_yield Yield{WaitSeconds(0.5f)};
    *stage = 2;
    co_yield Yield{NextFrame()};
    *stage = 3;
    co_yield Yield{Step::Finished};
    *stage = 4;
}

TEST_F(Routines, GeneratorYieldsWaitsThatARoutineAwaits) {
    int stage = 0;
    bool finished = false;
    NewHost()->StartRoutine([](int* s, bool* f) -> Routine {
        // Lives in the routine's frame, so it is destroyed together with it.
        Generator<Yield> g = Task(s);
        while (g.Next()) {
            if (auto* w = std::get_if<Wait>(&g.Current())) {
                Wait copy = *w;  // waits are values
                co_await copy;
            } else if (std::get<Step>(g.Current()) == Step::Finished) {
                *f = true;
                // Leaves without another Next, so the generator stays suspended at its last yield
                // and stage never becomes 4.
                co_return;
            }
        }
    }(&stage, &finished));
    EXPECT_EQ(stage, 1);
    // Half a second is 30 frames: 29 leave the stage at 1, the 30th moves it to 2. NextFrame then
    // costs one more, and Finished is handled in that same step.
    eng().RunFrames(29);
    EXPECT_EQ(stage, 1);
    eng().RunFrame();
    EXPECT_EQ(stage, 2);
    eng().RunFrame();
    EXPECT_EQ(stage, 3);
    EXPECT_TRUE(finished);
}

TEST(GeneratorTest, StepsMovesAndRethrows) {
    auto count = [](int n) -> Generator<int> {
        for (int i = 0; i < n; ++i) co_yield i * 10;
    };
    Generator<int> g = count(3);
    std::vector<int> seen;
    while (g.Next()) seen.push_back(g.Current());
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20}));
    // Asking again after the end is allowed and gives false again.
    EXPECT_FALSE(g.Next());

    int live = 0;
    {
        auto guarded = [](int* l) -> Generator<int> {
            Guard gd(l);
            co_yield 1;
            co_yield 2;
        }(&live);
        ASSERT_TRUE(guarded.Next());
        // The move hands over the frame itself: the source becomes invalid, and the Guard count
        // stays at 1 because nothing was copied or destroyed.
        Generator<int> moved = std::move(guarded);
        EXPECT_FALSE(guarded.valid());
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(live, 0);  // frame destroyed with its generator

    auto bad = []() -> Generator<int> {
        co_yield 1;
        throw std::runtime_error("gen failed");
    }();
    ASSERT_TRUE(bad.Next());
    // The exception leaves through the Next call that ran into it; after that the generator counts
    // as finished.
    EXPECT_THROW(bad.Next(), std::runtime_error);
    EXPECT_FALSE(bad.Next());
}

}  // namespace
