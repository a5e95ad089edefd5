// Clips and the animation state: timelines, events, queues, speed, fades and listeners.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkeletonFixture.h"
#include "platform/Log.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"

using namespace engine;
using skeletontest::LoadFixture;

namespace {

constexpr float kStateEps = 1e-4f;

// A skeleton and its state, with every notice written to a log as "start attack", "hit", ...
struct Rig {
    std::shared_ptr<const SkeletonData> data = LoadFixture();
    Skeleton skeleton{data};
    AnimationState state{data};
    std::vector<std::string> log;

    Rig() {
        state.OnStart([this](const TrackEntry& e) { log.push_back("start " + e.animation().name); });
        state.OnComplete([this](const TrackEntry& e) { log.push_back("complete " + e.animation().name); });
        state.OnEnd([this](const TrackEntry& e) { log.push_back("end " + e.animation().name); });
        state.OnEvent([this](const TrackEntry&, const EventKey& k) { log.push_back(k.name); });
    }
    void Step(float dt) {
        state.Update(dt);
        state.Apply(skeleton);
        skeleton.UpdateWorldTransform();
    }
    // Steps until `seconds` have passed.
    void Run(float seconds, float dt) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) Step(dt);
    }
    float Rotation(const char* bone) { return skeleton.FindBone(bone)->rotation; }
};

}  // namespace

TEST(SkeletonClip, TimelinesInterpolateStepAndEase) {
    // hip translate: stepped 0..1, smooth 1..2, linear 2..3, then held. Scale linear 0..2 from
    // (1, 1) to (3, 0.5). Weapon: sword, axe at 1, hidden at 2; colour white to clear over 2 s.
    struct Case {
        float time;
        Vec2 hip;
        Vec2 scale;
        const char* sprite;
        float alpha;
    };
    const Case cases[] = {
        {0, {0, 50}, {1, 1}, "fx/sword", 1},
        {0.5f, {0, 50}, {1.5f, 0.875f}, "fx/sword", 0.75f},
        {1, {10, 50}, {2, 0.75f}, "fx/axe", 0.5f},
        {1.25f, {11.5625f, 50}, {2.25f, 0.6875f}, "fx/axe", 0.375f},
        {1.5f, {15, 50}, {2.5f, 0.625f}, "fx/axe", 0.25f},
        {2.5f, {25, 35}, {3, 0.5f}, "(none)", 0},
        {9, {30, 20}, {3, 0.5f}, "(none)", 0},
    };
    auto data = LoadFixture();
    const Animation& clip = *data->FindAnimation("curves");
    Skeleton s(data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        clip.Apply(s, c.time);
        const Bone& hip = *s.FindBone("hip");
        EXPECT_NEAR(hip.x, c.hip.x, kStateEps);
        EXPECT_NEAR(hip.y, c.hip.y, kStateEps);
        EXPECT_NEAR(hip.scaleX, c.scale.x, kStateEps);
        EXPECT_NEAR(hip.scaleY, c.scale.y, kStateEps);
        const Slot& weapon = *s.FindSlot("weapon");
        EXPECT_EQ(weapon.attachment ? weapon.attachment->sprite : "(none)", c.sprite);
        EXPECT_NEAR(weapon.color.a, c.alpha, kStateEps);
    }
}

TEST(SkeletonState, EventsFireOncePerPassWhateverTheFrameLength) {
    // idle (1 s, looping): "start" at 0, "step" at 0.25 and 0.75. Three seconds in steps that
    // land exactly on the events, that skip over them, or that cover several loops at once.
    const std::vector<std::string> onePass = {"start", "step", "step", "complete idle"};
    std::vector<std::string> expected = {"start idle"};
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), onePass.begin(), onePass.end());
    for (float dt : {0.125f, 0.25f, 0.375f, 1.0f, 1.5f, 3.0f}) {
        SCOPED_TRACE(dt);
        Rig r;
        r.state.SetAnimation(0, "idle", true);
        r.Run(3, dt);
        EXPECT_EQ(r.log, expected);
        EXPECT_EQ(r.state.GetCurrent(0)->completedLoops(), 3);
    }
}

TEST(SkeletonState, QueuedClipsStartAfterTheirDelay) {
    struct Case {
        const char* first;
        bool firstLoops;
        float firstSpeed;
        float startedAt;  // state time when the first clip was set
        float delay;
        float expectedStart;  // state time at which the queued clip starts
    };
    const Case cases[] = {
        {"attack", false, 1, 0, 0, 0.75f},      // end of the clip
        {"attack", false, 1, 0, -1, 0.75f},     // any delay <= 0 means the end
        {"attack", false, 1, 0, 0.25f, 0.25f},  // seconds of the first entry
        {"attack", false, 2, 0, 0, 0.375f},     // a faster entry ends sooner
        {"attack", false, 2, 0, 0.25f, 0.125f},
        {"idle", true, 1, 1.25f, 0, 2},  // a loop: end of the pass in progress
        {"", false, 1, 0, 0.5f, 0.5f},   // empty track: after the delay
        {"", false, 1, 0, 0, 0},         // empty track, no delay: at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " delay " + std::to_string(c.delay));
        Rig r;
        if (*c.first) r.state.SetAnimation(0, c.first, c.firstLoops)->timeScale = c.firstSpeed;
        r.Run(c.startedAt, 0.125f);
        // Frames of 5/32 s rarely end exactly on the start time: the leftover goes to the new clip.
        const double dt = 0.15625;
        double now = c.startedAt, startTime = -1;
        r.state.OnStart([&](const TrackEntry& e) {
            if (e.animation().name == "wave") startTime = now;
        });
        r.state.AddAnimation(0, "wave", true, c.delay);
        while (startTime < 0 && now < 4) {
            now += dt;
            r.Step(static_cast<float>(dt));
        }
        EXPECT_GE(startTime, c.expectedStart - kStateEps);
        EXPECT_LT(startTime, c.expectedStart + dt);
        EXPECT_EQ(r.state.GetCurrent(0)->animation().name, "wave");
        EXPECT_NEAR(r.state.GetCurrent(0)->trackTime(), startTime - c.expectedStart, kStateEps);
    }
}

TEST(SkeletonState, SpeedEndTimeAndClearing) {
    struct Case {
        float entrySpeed, stateSpeed;
        float completesAt;
    };
    for (const Case& c : {Case{1, 1, 0.75f}, Case{2, 1, 0.375f}, Case{1, 0.5f, 1.5f}, Case{0.5f, 0.5f, 3}}) {
        Rig r;
        r.state.timeScale = c.stateSpeed;
        r.state.SetAnimation(0, "attack", false)->timeScale = c.entrySpeed;
        r.Run(c.completesAt - 0.125f, 0.125f);
        EXPECT_NE(r.log.back(), "complete attack") << c.entrySpeed << " " << c.stateSpeed;
        r.Step(0.125f);
        EXPECT_EQ(r.log, (std::vector<std::string>{"start attack", "hit", "complete attack"}));
        // A finished clip holds its last pose and stays current (no end time by default).
        r.Run(5, 0.5f);
        EXPECT_EQ(r.log.back(), "complete attack");
        EXPECT_NEAR(r.Rotation("arm"), 0, kStateEps);
    }

    Rig r;
    TrackEntry* idle = r.state.SetAnimation(0, "idle", true);
    idle->trackEnd = 1.5;
    r.Run(2, 0.25f);
    EXPECT_EQ(r.log.back(), "end idle");
    EXPECT_EQ(r.state.GetCurrent(0), nullptr);

    // Clearing ends the current entry, drops the queue and leaves the pose alone.
    r.state.SetAnimation(0, "attack", false);
    r.state.AddAnimation(0, "idle", true, 0);
    r.Run(0.5f, 0.125f);
    r.state.ClearTracks();
    EXPECT_EQ(r.log.back(), "end attack");
    EXPECT_EQ(r.state.GetCurrent(0), nullptr);
    r.Run(2, 0.125f);
    EXPECT_EQ(r.log.back(), "end attack");
    EXPECT_NEAR(r.Rotation("arm"), 0, kStateEps);
}

TEST(SkeletonState, ChangingClipsFadesInsteadOfPopping) {
    // attack turns the arm from 90 to 0 deg by 0.375 s. wave only keys the hand (+40 deg), so
    // the arm fades back to its set-up 90 while the hand fades to 40, over the 0.1 s default.
    Rig r;
    r.state.defaultMix = 0.125f;
    r.state.SetAnimation(0, "attack", false);
    r.Run(0.375f, 0.125f);
    EXPECT_NEAR(r.Rotation("arm"), 0, kStateEps);
    r.state.SetAnimation(0, "wave", true);
    r.Step(0.0625f);
    EXPECT_NEAR(r.Rotation("arm"), 45, kStateEps);
    EXPECT_NEAR(r.Rotation("hand"), 20, kStateEps);
    r.Step(0.0625f);
    EXPECT_NEAR(r.Rotation("arm"), 90, kStateEps);
    EXPECT_NEAR(r.Rotation("hand"), 40, kStateEps);
    r.Step(0.0625f);
    EXPECT_NEAR(r.Rotation("arm"), 90, kStateEps);

    // Both clips key the arm: halfway through the fade the arm is halfway between them.
    Rig s;
    s.state.defaultMix = 0.125f;
    s.state.SetAnimation(0, "attack", false);
    s.Run(0.375f, 0.125f);
    s.state.SetAnimation(0, "idle", true);
    s.Step(0.0625f);  // attack holds 0; idle at 0.0625 s is 90 + 1.25
    EXPECT_NEAR(s.Rotation("arm"), 91.25f / 2, kStateEps);

    // No fade at all when the mix time is zero.
    Rig z;
    z.state.SetAnimation(0, "attack", false);
    z.Run(0.375f, 0.125f);
    z.state.SetAnimation(0, "wave", true)->mixDuration = 0;
    z.Step(0.0625f);
    EXPECT_NEAR(z.Rotation("arm"), 90, kStateEps);
    EXPECT_NEAR(z.Rotation("hand"), 40, kStateEps);
}

TEST(SkeletonState, ListenersMayChangeTheStateTheyListenTo) {
    Rig r;
    r.state.OnComplete([&](const TrackEntry& e) {
        if (e.animation().name == "attack") r.state.SetAnimation(0, "idle", true);
    });
    int endListener = r.state.OnEnd([&](const TrackEntry&) { r.log.push_back("extra end"); });
    r.state.OnEvent([&](const TrackEntry&, const EventKey& k) {
        if (k.name == "hit") r.state.RemoveListener(endListener);
    });
    r.state.SetAnimation(0, "attack", false);
    r.Run(1, 0.125f);
    const std::vector<std::string> expected = {"start attack", "hit",        "complete attack",
                                               "end attack",   "start idle", "start"};
    EXPECT_EQ(r.log, expected);
    ASSERT_TRUE(r.state.GetCurrent(0));
    EXPECT_EQ(r.state.GetCurrent(0)->animation().name, "idle");

    // Two tracks: the higher one lays its clip over the lower one.
    Rig t;
    t.state.SetAnimation(0, "idle", true);
    t.state.SetAnimation(1, "attack", false);
    t.Run(0.5f, 0.125f);
    EXPECT_NEAR(t.Rotation("arm"), 0, kStateEps);
    Log::Capture log;
    EXPECT_EQ(t.state.SetAnimation(0, "missing", true), nullptr);
    EXPECT_TRUE(log.ContainsError("skeleton Fixture: no clip \"missing\""));
}
