/*
 * Checks easing curves, then tweens and sequences, by handing a TweenManager chosen time steps and
 * reading what the setters, callbacks and handles report. Update takes game seconds and real
 * seconds, so the cases run without a clock and can stop one kind of time while the other goes on.
 * Tweens write into local variables through lambdas that capture by reference, so those locals
 * must outlive the last setter call. Steps such as 0.25 and 0.5 s give values that can be worked
 * out by hand, while runs of 1/60 s frames leave spare frames for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/tween/TweenManager.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Game and real seconds are separate, so a caller can pass 0 or a doubled game step to imitate a
// time scale. Callbacks run between frames here, unlike in one long Update.
void RunFrames(TweenManager& m, int frames, float game = kFrame, float real = kFrame) {
    for (int i = 0; i < frames; ++i) m.Update(game, real);
}

}  // namespace

TEST(Easing, EndsAreExactAndCurvesHaveTheirShape) {
    // The cast needs the Ease values to run from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(std::string(EaseName(e)));
        EXPECT_EQ(EaseValue(e, 0), 0.0f);
        EXPECT_EQ(EaseValue(e, 1), 1.0f);
        // Input outside 0..1 is clamped, so a frame that overruns the end cannot push a curve past
        // its target.
        EXPECT_EQ(EaseValue(e, -2), 0.0f);
        EXPECT_EQ(EaseValue(e, 3), 1.0f);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
    }
    EXPECT_FALSE(EaseFromName("OutQuadratic"));
    struct Case {
        Ease ease;
        float t, value;
    };
    // The values follow from the usual formulas: InOutQuart at 0.75 is 1 - 8 * 0.25^4 = 0.96875,
    // InCirc at 0.6 is 1 - sqrt(1 - 0.36) = 0.2, and InBounce at 0.5 is 1 minus OutBounce at 0.5.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},           {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},         {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.5f, 0.5f},       {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},      {Ease::InOutQuart, 0.75f, 0.96875f},
        {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::OutSine, 0.5f, 0.7071068f},
        {Ease::OutBounce, 0.5f, 0.765625f},   {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutExpo, 0.5f, 0.96875f},      {Ease::InCirc, 0.6f, 0.2f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseValue(c.ease, c.t), c.value, 1e-5f) << EaseName(c.ease) << " at " << c.t;
    // Overshooting curves pass their target before settling.
    EXPECT_GT(EaseValue(Ease::OutBack, 0.6f), 1.05f);
    EXPECT_LT(EaseValue(Ease::InBack, 0.3f), 0.0f);
    float peak = 0;
    // Sampling in steps of 0.01 finds the overshoot without fixing the moment at which it peaks.
    for (float t = 0; t < 1; t += 0.01f) peak = std::max(peak, EaseValue(Ease::OutElastic, t));
    EXPECT_GT(peak, 1.2f);
}

// Whatever the curve, the frame rate or the value type, the last value set is the target itself.
TEST(Tween, EndValuesAreExact) {
    TweenManager m;
    float f = -1;
    Vec2 v2;
    Vec3 v3;
    Color c;
    int setsAfterEnd = 0;
    bool done = false;
    std::vector<Tween> tweens = {
        m.FromTo<float>(0.1f, 0.7f, 0.3f,
                        [&](float x) {
                            f = x;
                            // Adds 1 for a set made after the completion callback. The final set
                            // must come before that callback for the count to stay 0.
                            setsAfterEnd += done;
                        })
            .SetEase(Ease::OutBack),
        m.FromTo<Vec2>({0.3f, -7.1f}, {1.9f, 2.2f}, 0.31f, [&](Vec2 x) { v2 = x; }).SetEase(Ease::InOutSine),
        m.FromTo<Vec3>({0, 0, 0}, {0.7f, 1.3f, -0.9f}, 0.27f, [&](Vec3 x) { v3 = x; })
            .SetEase(Ease::OutElastic),
        m.FromTo<Color>(Color::Clear(), Color(0.9f, 0.3f, 0.7f, 0.6f), 0.2f, [&](Color x) { c = x; })
            .SetEase(Ease::OutBounce),
    };
    tweens[0].OnComplete([&] { done = true; });
    // Ten frames are about 0.167 s, or 0.56 of this tween. OutBack has already overshot there, to
    // about 0.76, so f differs from 0.7 by being beyond it.
    RunFrames(m, 10);
    EXPECT_NE(f, 0.7f);
    // Forty frames in all, about 0.67 s, outlast the longest tween (0.31 s). The comparisons are
    // exact, so a target that is only nearly reached through rounding in start + (end - start)
    // would fail.
    RunFrames(m, 30);
    EXPECT_EQ(f, 0.7f);
    EXPECT_EQ(v2, (Vec2{1.9f, 2.2f}));
    EXPECT_EQ(v3, (Vec3{0.7f, 1.3f, -0.9f}));
    EXPECT_EQ(c, Color(0.9f, 0.3f, 0.7f, 0.6f));
    for (const Tween& t : tweens) EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(setsAfterEnd, 0);
    EXPECT_EQ(m.ActiveCount(), 0);

    // Back and forth an even number of times ends exactly on the start value.
    float y = 0;
    // Four passes of 0.1 s end at 0.4 s. Five frames (0.083 s) are still in the first forward
    // pass, and 35 frames (0.58 s) are past the end.
    m.FromTo<float>(0.35f, 4.1f, 0.1f, [&](float x) { y = x; })
        .SetLoops(4, LoopType::Yoyo)
        .SetEase(Ease::InQuad);
    RunFrames(m, 5);
    EXPECT_GT(y, 0.35f);
    RunFrames(m, 30);
    EXPECT_EQ(y, 0.35f);
}

TEST(Tween, OnCompleteRunsOnceInCompletionOrder) {
    TweenManager m;
    std::vector<std::string> log;
    float sink = 0;
    auto set = [&](float x) { sink = x; };
    // The tweens are created out of order on purpose: they end at 0.5, 0.2, 0.1, 0.2 and 0.3 +
    // 0.05 = 0.35 s. The two that end at 0.2 s keep their creation order.
    m.FromTo<float>(0, 1, 0.5f, set).OnComplete([&] { log.push_back("half"); });
    m.FromTo<float>(0, 1, 0.2f, set).OnComplete([&] { log.push_back("fifth-a"); });
    m.Delay(0.1f).OnComplete([&] { log.push_back("delay"); });
    m.FromTo<float>(0, 1, 0.2f, set).OnComplete([&] { log.push_back("fifth-b"); });
    m.FromTo<float>(0, 1, 0.05f, set).SetDelay(0.3f).OnComplete([&] { log.push_back("delayed"); });
    // One long frame: everything ends inside it, called back by the moment each ended.
    m.Update(1.0f, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"delay", "fifth-a", "fifth-b", "delayed", "half"}));
    m.Update(1.0f, 1.0f);
    EXPECT_EQ(log.size(), 5u);

    // Frame by frame, a callback that kills or completes other tweens does not repeat anything.
    log.clear();
    Tween a = m.FromTo<float>(0, 1, 0.1f, set);
    Tween b = m.FromTo<float>(0, 1, 1.0f, set).OnComplete([&] { log.push_back("b"); });
    // Attached after both tweens exist because the callback uses both handles. It finishes b from
    // inside the manager's own Update, and the second Kill(true) on b must find nothing left to
    // complete.
    a.OnComplete([&] {
        log.push_back("a");
        a.Kill(true);  // already finished: nothing
        b.Kill(true);
        b.Kill(true);
    });
    // Twenty frames are about 0.33 s, well short of b's 1 s, so "b" in the log can only come from
    // Kill(true).
    RunFrames(m, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(sink, 1.0f);
}

TEST(Tween, RealTimeTweenRunsWhileGameTimeIsStopped) {
    TweenManager m;
    float game = 0, real = 0;
    bool realDone = false;
    m.FromTo<float>(0, 1, 0.5f, [&](float x) { game = x; });
    m.FromTo<float>(0, 1, 0.5f, [&](float x) { real = x; }).SetUpdate(true).OnComplete([&] {
        realDone = true;
    });
    RunFrames(m, 20, 0.0f, kFrame);  // time scale 0
    EXPECT_GT(real, 0.6f);
    EXPECT_FALSE(realDone);
    // Frame 31 is one more than 0.5 s needs, so rounding in the summed frame times cannot leave
    // the tween just short of its end.
    RunFrames(m, 11, 0.0f, kFrame);
    EXPECT_EQ(real, 1.0f);
    EXPECT_TRUE(realDone);
    EXPECT_EQ(game, 0.0f);
    // Sixteen doubled frames give 0.53 s of game time. The game tween starts from 0 here, as the
    // 31 stopped frames added nothing to it.
    RunFrames(m, 16, 2 * kFrame, kFrame);  // time scale 2: about half the frames
    EXPECT_EQ(game, 1.0f);
}

// To() reads its start when it starts, so a delayed move starts from where the object is then.
TEST(Tween, DelayedTweenReadsStartValueWhenItStarts) {
    TweenManager m;
    float x = 0;
    std::vector<float> seen;
    m.To<float>([&] { return x; },
                [&](float v) {
                    x = v;
                    seen.push_back(v);
                },
                10.0f, 1.0f)
        .SetDelay(0.5f);
    m.Update(0.25f, 0.25f);
    x = 6;  // moved by someone else during the delay
    // The total is now 0.75 s: 0.5 s of delay and 0.25 s of movement, giving 6 + (10 - 6) * 0.25 =
    // 7. The single entry in seen also shows that the setter stays silent during the delay.
    m.Update(0.5f, 0.5f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FLOAT_EQ(seen[0], 7.0f);  // a quarter of the way from 6
    m.Update(1.0f, 1.0f);
    EXPECT_EQ(x, 10.0f);
}

TEST(Tween, KillLinkAndTarget) {
    TweenManager m;
    struct Case {
        const char* name;
        int action;  // 0 Kill, 1 Kill(true), 2 link dies, 3 KillTarget, 4 KillTarget(complete)
        float value;
        int completions;
    };
    const Case cases[] = {
        {"kill", 0, 0.25f, 0},           {"kill and complete", 1, 1.0f, 1},  {"owner gone", 2, 0.25f, 0},
        {"kill by target", 3, 0.25f, 0}, {"complete by target", 4, 1.0f, 1},
    };
    int target = 0;
    // The lambdas capture locals of this loop body while the manager lives on, so each case has to
    // end its tween before the iteration does.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float value = 0;
        int completions = 0, sets = 0;
        bool alive = true;
        Tween t = m.FromTo<float>(0, 1, 1.0f,
                                  [&](float v) {
                                      value = v;
                                      ++sets;
                                  })
                      .SetLink([&] { return alive; })
                      .SetTarget(&target)
                      .OnComplete([&] { ++completions; });
        m.Update(0.25f, 0.25f);
        switch (c.action) {
            case 0:
                t.Kill();
                break;
            case 1:
                t.Kill(true);
                break;
            case 2:
                // Nothing tells the manager about this change; the link is polled in the next
                // Update, before another value is set. The value therefore stays at 0.25.
                alive = false;
                break;
            case 3:
                // The count is 1 although the cases share a target, because the tweens of earlier
                // cases have already ended.
                EXPECT_EQ(m.KillTarget(&target), 1);
                break;
            case 4:
                EXPECT_EQ(m.KillTarget(&target, true), 1);
                break;
        }
        // Read after the action, so the last set made by a completing kill is not counted as a
        // late one.
        int setsNow = sets;
        m.Update(0.5f, 0.5f);
        m.Update(1.0f, 1.0f);
        EXPECT_FALSE(t.IsActive());
        EXPECT_EQ(sets, setsNow);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(completions, c.completions);
        t.Kill(true);  // stale handle: nothing
        EXPECT_EQ(completions, c.completions);
    }
    // A completion whose owner died in the same frame is dropped.
    bool alive = true;
    int completions = 0;
    // The setter itself ends the owner during the final set, so the link has to be asked again
    // between that set and the callback.
    m.FromTo<float>(0, 1, 0.1f, [&](float) { alive = false; }).SetLink([&] { return alive; }).OnComplete([&] {
        ++completions;
    });
    m.Update(1.0f, 1.0f);
    EXPECT_EQ(completions, 0);

    // Handles stay stale when their slot is reused.
    Tween old = m.Delay(0.1f);
    m.Update(1, 1);
    Tween reused = m.Delay(5);
    EXPECT_FALSE(old.IsActive());
    // Killing through the old handle must not reach the new tween, so a handle has to identify
    // more than its slot.
    old.Kill();
    EXPECT_TRUE(reused.IsActive());
}

TEST(Tween, LoopsAndPause) {
    TweenManager m;
    struct Case {
        LoopType type;
        float at;  // seconds into a 1 s tween played 3 times
        float value;
    };
    // At 1.25 s a Yoyo is a quarter into its backward pass, hence 0.75. At 2.5 s it is halfway
    // through the third pass, forward again, and with an odd number of passes it ends on the
    // target.
    const Case cases[] = {
        {LoopType::Restart, 0.25f, 0.25f}, {LoopType::Restart, 1.25f, 0.25f},
        {LoopType::Restart, 2.75f, 0.75f}, {LoopType::Yoyo, 0.25f, 0.25f},
        {LoopType::Yoyo, 1.25f, 0.75f},    {LoopType::Yoyo, 2.5f, 0.5f},
        {LoopType::Restart, 5.0f, 1.0f},   {LoopType::Yoyo, 5.0f, 1.0f},
    };
    for (const Case& c : cases) {
        float v = -1;
        Tween t = m.FromTo<float>(0, 1, 1, [&](float x) { v = x; }).SetLoops(3, c.type);
        EXPECT_FLOAT_EQ(t.Duration(), 3.0f);
        m.Update(c.at, c.at);
        EXPECT_FLOAT_EQ(v, c.value) << int(c.type) << " at " << c.at;
        // Several cases stop before the 3 s are over. Without this kill their setters would write
        // to a v that no longer exists on the next Update.
        t.Kill();
    }
    // Forever: never completes by itself; Kill(true) finishes the pass it is in.
    float v = 0;
    int completions = 0;
    Tween forever =
        m.FromTo<float>(0, 1, 1, [&](float x) { v = x; }).SetLoops(-1, LoopType::Yoyo).OnComplete([&] {
            ++completions;
        });
    // Pass 100, counting from 0, is even and so runs forward; half a second into it the value is
    // 0.5.
    m.Update(100.5f, 100.5f);
    EXPECT_TRUE(forever.IsActive());
    EXPECT_FLOAT_EQ(v, 0.5f);
    m.Update(1.0f, 1.0f);  // 101.5: on a backward pass
    forever.Kill(true);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(completions, 1);

    float p = 0;
    Tween paused = m.FromTo<float>(0, 1, 1, [&](float x) { p = x; });
    m.Update(0.25f, 0.25f);
    paused.Pause();
    m.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(p, 0.25f);
    paused.Play();
    // Only the time spent playing counts: 0.25 + 0.5 = 0.75. The half second during the pause is
    // lost, not caught up.
    m.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(p, 0.75f);
}

TEST(Sequence, TimelineOfAppendJoinIntervalAndCallbacks) {
    TweenManager m;
    float x = 0, scale = 1, alpha = 1;
    std::vector<std::string> log;
    // The move fills 0 to 0.5 s and the joined scale starts with it at 0. The interval lasts until
    // 0.75 s, where the callback fires and the alpha fade begins, ending at 1.25 s. InsertCallback
    // takes a time from the start of the sequence and does not move its end.
    Sequence s = m.NewSequence();
    s.Append(m.FromTo<float>(0, 2, 0.5f, [&](float v) { x = v; }).OnComplete([&] { log.push_back("moved"); }))
        .Join(m.FromTo<float>(1, 1.5f, 0.25f, [&](float v) { scale = v; }))
        .AppendInterval(0.25f)
        .AppendCallback([&] { log.push_back("callback"); })
        .Append(m.FromTo<float>(1, 0, 0.5f, [&](float v) { alpha = v; }))
        .InsertCallback(0.1f, [&] { log.push_back("early"); });
    s.OnComplete([&] { log.push_back("done"); });
    ASSERT_TRUE(s.ok());
    EXPECT_FLOAT_EQ(s.Duration(), 1.25f);

    m.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_EQ(scale, 1.5f);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"early"}));
    m.Update(0.5f, 0.5f);  // 0.75: move done, interval over, callback due
    EXPECT_EQ(x, 2.0f);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "moved", "callback"}));
    m.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    m.Update(1, 1);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"early", "moved", "callback", "done"}));
    EXPECT_FALSE(s.IsActive());

    // A member cannot be reused, and a started sequence takes no more.
    Tween used = m.Delay(1);
    Sequence a = m.NewSequence();
    a.Append(used);
    Sequence b = m.NewSequence();
    // The refusal marks only b; a keeps the member and stays ok.
    b.Append(used);
    EXPECT_TRUE(a.ok());
    EXPECT_FALSE(b.ok());
    // This update starts a. The later Append is refused although a still has most of its second to
    // run, and the refusal turns ok() false.
    m.Update(0.1f, 0.1f);
    a.Append(m.Delay(1));
    EXPECT_FALSE(a.ok());
}

TEST(Sequence, RestartLoopRewindsMembers) {
    TweenManager m;
    float x = 0;
    int calls = 0, completions = 0;
    Sequence s = m.NewSequence();
    // The second member reads its start only when its turn comes, at 0.5 s, and so moves from 1 to
    // 3.
    s.Append(m.To<float>([&] { return x; }, [&](float v) { x = v; }, 1.0f, 0.5f))
        .Append(m.To<float>([&] { return x; }, [&](float v) { x = v; }, 3.0f, 0.5f))
        .AppendCallback([&] { ++calls; });
    s.SetLoops(2).OnComplete([&] { ++completions; });
    m.Update(0.75f, 0.75f);
    EXPECT_FLOAT_EQ(x, 2.0f);
    m.Update(0.5f, 0.5f);  // 1.25: second loop, first member again from its start value 0
    // Reading the getter again in the second pass would start from 3 and give 2 here, so 0.5 shows
    // that the first start value was kept.
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_EQ(calls, 1);
    m.Update(5, 5);
    EXPECT_EQ(x, 3.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(completions, 1);
}

// A callback that starts the next tween (fade in, then out) chains cleanly; the new tween starts
// on the next update.
TEST(Tween, CallbacksChainNewTweens) {
    TweenManager m;
    float alpha = 0;
    bool out = false;
    m.FromTo<float>(0, 1, 0.2f, [&](float a) { alpha = a; }).OnComplete([&] {
        m.FromTo<float>(1, 0, 0.2f, [&](float a) { alpha = a; }).OnComplete([&] { out = true; });
    });
    // The first tween ends 0.05 s before this step does, and that leftover is not passed to the
    // new tween. Otherwise the next step would show 0.25 instead of 0.5.
    m.Update(0.25f, 0.25f);
    EXPECT_EQ(alpha, 1.0f);
    m.Update(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    m.Update(0.1f, 0.1f);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_TRUE(out);
}

// Game code that throws from a setter or a callback is logged; the other tweens and later
// updates carry on.
TEST(Tween, ThrowingCallbacksAreContained) {
    // The errors are expected, so they are kept out of the test output. The setting is shared by
    // the whole process and is turned back on at the end; an ASSERT that returned early would skip
    // that.
    Log::SetStderr(false);
    Log::Capture log;
    TweenManager m;
    float x = 0;
    bool done = false;
    m.FromTo<float>(0, 1, 0.1f, [](float) { throw std::runtime_error("bad setter"); });
    m.Delay(0.05f).OnComplete([] { throw std::runtime_error("bad callback"); });
    m.FromTo<float>(0, 1, 0.2f, [&](float v) { x = v; }).OnComplete([&] { done = true; });
    RunFrames(m, 20);
    EXPECT_EQ(x, 1.0f);
    EXPECT_TRUE(done);
    EXPECT_TRUE(log.ContainsError("bad setter"));
    EXPECT_TRUE(log.ContainsError("bad callback"));
    Log::SetStderr(true);
}
