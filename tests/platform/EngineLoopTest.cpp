/*
 * Drives the engine frame by frame and checks the order of its phases, its clocks and how it
 * stops, then the pacing against real time and the random numbers. A test system and a test
 * component write each phase they are called in to one shared trace, which the fixture owns.
 * Headless frames advance the clock by a fixed step, so most time checks here come down to
 * counting frames.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Random.h"
#include "platform/Time.h"
#include "platform/scene/SceneObject.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Points to the running test's trace and is null between tests, so the trace types may only live
// while the EngineLoop fixture is set up.
std::vector<std::string>* g_trace = nullptr;

struct TraceSystem : System {
    int fixedSteps = 0;
    void BeginFrame() override { g_trace->push_back("begin"); }
    // Counted, not traced, because a frame may hold no fixed step or several. During a step
    // deltaTime() gives the fixed step as well.
    void FixedStep(float dt) override {
        ++fixedSteps;
        EXPECT_FLOAT_EQ(dt, Time::fixedDeltaTime());
        EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
    }
    void Update() override { g_trace->push_back("system update"); }
    void LateUpdate() override { g_trace->push_back("system late"); }
    void Render() override { g_trace->push_back("render"); }
    void EndFrame() override { g_trace->push_back("end"); }
};

struct TraceComponent : ComponentT<TraceComponent> {
    void Update() override { g_trace->push_back("update"); }
    void LateUpdate() override { g_trace->push_back("late"); }
    void OnDestroy() override { g_trace->push_back("destroyed"); }
};

class EngineLoop : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_trace = &trace;
    }
    void TearDown() override {
        // The engine must go down while g_trace is still set, since destroying the remaining
        // components calls OnDestroy, which writes to it.
        EngineTest::TearDown();
        g_trace = nullptr;
    }
    std::vector<std::string> trace;
};

TEST_F(EngineLoop, PhasesRunInDocumentedOrder) {
    eng().AddSystem(std::make_unique<TraceSystem>());
    auto* c = SceneObject::Create("c")->AddComponent<TraceComponent>();
    eng().RunFrame();  // Start runs, no Update order change
    trace.clear();
    Destroy(&c->gameObject());
    // The first object is already marked for destruction, so the single "update" comes from this
    // one. The "destroyed" entry follows "end", which shows that removal waits until the frame is
    // over.
    SceneObject::Create("d")->AddComponent<TraceComponent>();
    eng().RunFrame();
    EXPECT_EQ(trace, (std::vector<std::string>{"begin", "update", "system update", "late", "system late",
                                               "render", "end", "destroyed"}));
    EXPECT_NE(eng().GetSystem<TraceSystem>(), nullptr);
}

TEST_F(EngineLoop, ClockAndFixedStepsFollowTimeScale) {
    struct Case {
        float scale;
        int frames;
        int steps;
        double gameTime;
    };
    // Steps follow game time at 50 a second: 30 frames at double speed are half a real second but
    // one game second, so 50 steps. At scale 0 only the unscaled clock moves.
    const Case cases[] = {{1, 60, 50, 1.0}, {0, 60, 0, 0.0}, {2, 30, 50, 1.0}, {0.5f, 120, 50, 1.0}};
    for (const Case& c : cases) {
        engine_.reset();
        engine_ = std::make_unique<Engine>();
        auto& sys = eng().AddSystem(std::make_unique<TraceSystem>());
        Time::SetTimeScale(c.scale);
        eng().RunFrames(c.frames);
        EXPECT_EQ(sys.fixedSteps, c.steps) << c.scale;
        EXPECT_NEAR(Time::timeAsDouble(), c.gameTime, 1e-4) << c.scale;
        EXPECT_NEAR(Time::unscaledTimeAsDouble(), c.frames / 60.0, 1e-4) << c.scale;
        EXPECT_EQ(Time::frameCount(), c.frames);
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 60);
    }
}

TEST_F(EngineLoop, RunUntilAndQuit) {
    EXPECT_TRUE(eng().RunUntil([] { return Time::frameCount() == 7; }, 100));
    EXPECT_EQ(Time::frameCount(), 7);
    EXPECT_FALSE(eng().RunUntil([] { return false; }, 3));
    EXPECT_EQ(Time::frameCount(), 10);

    struct Quitter : ComponentT<Quitter> {
        void Update() override {
            if (Time::frameCount() == 15) Engine::Current().Quit();
        }
    };
    SceneObject::Create("q")->AddComponent<Quitter>();
    // Run() returns the number of frames it ran: from 10 to the quit in frame 15 makes 5.
    EXPECT_EQ(eng().Run(), 5);
    EXPECT_TRUE(eng().quitRequested());
    eng().RunFrames(10);  // stays stopped
    EXPECT_EQ(Time::frameCount(), 15);
}

TEST_F(EngineLoop, TargetFrameRateSetsTheHeadlessStep) {
    Time::SetTargetFrameRate(30);
    eng().RunFrames(30);
    // Thirty frames of 1/30 second make one second; at the default rate of 60 they would make
    // half.
    EXPECT_NEAR(Time::timeAsDouble(), 1.0, 1e-4);
    Time::SetTargetFrameRate(0);  // invalid: back to 60
    EXPECT_EQ(Time::targetFrameRate(), 60);
}

TEST(EngineWindowed, WallClockIsPacedToTheTargetRate) {
    Log::SetStderr(false);
    Engine eng(EngineConfig{.headless = false, .seed = 1, .targetFrameRate = 50});
    auto start = std::chrono::steady_clock::now();
    eng.RunFrames(6);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, 0.08);  // five paced gaps of 20 ms, never faster
    EXPECT_GT(Time::unscaledTime(), 0.0f);
    Log::SetStderr(true);
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    Random::InitState(42);
    std::vector<uint32_t> first;
    for (int i = 0; i < 8; ++i) first.push_back(Random::NextUInt());
    Random::InitState(42);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::NextUInt(), first[i]);
    Random::InitState(43);
    EXPECT_NE(Random::NextUInt(), first[0]);

    struct Case {
        int min, max;
    };
    // The upper bound is left out, so {0, 1} can only give 0. An empty or reversed range gives its
    // minimum: 3 for {3, 3} and 7 for {7, 2}.
    for (Case c : {Case{0, 1}, Case{-5, 5}, Case{3, 3}, Case{7, 2}, Case{0, 1000000}}) {
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            if (c.max <= c.min) {
                ASSERT_EQ(v, c.min);
            } else {
                ASSERT_GE(v, c.min);
                ASSERT_LT(v, c.max);
            }
        }
    }
    // Both ends of the range, 0 and 3, must turn up. The seed is fixed above, so the 5000 draws
    // are the same in every run.
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 5000; ++i) {
        int v = Random::Range(0, 4);
        sawLow |= v == 0;
        sawHigh |= v == 3;
        // The float version may reach its upper bound, unlike the integer one.
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        float u = Random::Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
}

}  // namespace
