/*
 * Checks how a unit's controller picks its next task from two sources: the rotation queue (tasks)
 * and the triggers waiting in triggerTasks, such as hits. Probe tasks count their starts (runs)
 * and ends (dones), which the tests check along with curTask after stepping frames. A frame is
 * 1/60 s and each state change costs frames, so a few are run after an action before its effect is
 * checked.
 */
#include <typeinfo>

#include "BattleFixture.h"

using namespace battletest;
using game::BaseCharacter;
using game::CharacterTask;
using game::E_State;
using game::TaskPriority;

namespace {

// One probe task in the rotation, running forever at the given priority.
struct Probe {
    game::MainCharacter* unit = nullptr;
    ProbeTask* task = nullptr;
};

}  // namespace

class SchedulerTest : public BattleTest {
protected:
    // Builds a unit with one probe in its rotation. The defaults (-1 frames, looping) give a probe
    // that runs until something cuts it off. The lambda fills the template, but the task returned
    // is looked up in the spawned unit, so its counters are that unit's.
    Probe ProbeUnit(int priority, int frames = -1, bool loop = true) {
        auto& def = Definition(ItemID::Danh_Gan_1);
        auto& tmpl = Template(def, WithTriggers([=](engine::SceneObject& tasks) {
                                  auto& p = Add<ProbeTask>(tasks, "Probe");
                                  p.priority = priority;
                                  p.frames = frames;
                                  p.loop = loop;
                              }));
        game::MainCharacter& u = Spawn(tmpl, CharacterSide::Player, {1, 1, 0});
        return {&u, Task<ProbeTask>(u)};
    }
};

TEST_F(SchedulerTest, Preemption_TriggerTakesOverOnlyWhenItsPriorityIsHigherOrTheHitRuleAllows) {
    struct Case {
        int running;                    // priority of the running rotation task
        const std::type_info& trigger;  // trigger task type
        bool preempts;
    };
    // The two Wait rows fix the order around that priority: a hit ranks below it and a death
    // above. The Win row shows that even a death gives way to a higher running task.
    const Case cases[] = {
        {TaskPriority::Attack, typeid(game::CharacterHitTask), true},
        {TaskPriority::Move, typeid(game::CharacterStunTask), true},
        {TaskPriority::Skill, typeid(game::CharacterStunTask), true},
        {TaskPriority::Wait, typeid(game::CharacterHitTask), false},
        {TaskPriority::Wait, typeid(game::CharacterDieTask), true},
        {TaskPriority::Attack, typeid(game::CharacterEndGameTask), true},
        {TaskPriority::Win, typeid(game::CharacterDieTask), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("running ") + std::to_string(c.running) + ", trigger " + c.trigger.name());
        Probe p = ProbeUnit(c.running);
        game::BaseCharacterController& ctl = Controller(*p.unit);
        p.unit->ChangeState(BaseCharacter::State::Start);
        Frames(3);
        ASSERT_EQ(ctl.curTask.Get(), p.task);
        CharacterTask* trigger = nullptr;
        for (auto* t : p.unit->gameObject().GetComponentsInChildren<CharacterTask>(true))
            if (typeid(*t) == c.trigger) trigger = t;
        ASSERT_NE(trigger, nullptr);
        ctl.AddTriggerTask(*trigger);
        Frames(3);
        EXPECT_EQ(ctl.curTask.Get() == trigger, c.preempts);
        // A probe at -1 frames doesn't end by itself, so the one end counted comes from being cut
        // off.
        EXPECT_EQ(p.task->dones, c.preempts ? 1 : 0);
        game::ContentPoolable::KillEverything();
    }
}

TEST_F(SchedulerTest, Preemption_PreemptedLoopTaskGoesToTheBackAndRestartsLater) {
    Probe p = ProbeUnit(TaskPriority::Attack);
    game::BaseCharacterController& ctl = Controller(*p.unit);
    p.unit->ChangeState(BaseCharacter::State::Start);
    Frames(3);
    p.unit->GetHit(nullptr, 5, game::AnimDirection::Len, nullptr, {});
    Frames(2);
    EXPECT_EQ(ctl.curTask.Get(), Task<game::CharacterHitTask>(*p.unit));
    EXPECT_EQ(p.task->dones, 1);
    ASSERT_TRUE(RunUntil([&] { return ctl.curTask.Get() == p.task; }, 2));
    // A resumed probe would still show 1 run; 2 means it was started afresh from the queue.
    EXPECT_EQ(p.task->runs, 2);
}

TEST_F(SchedulerTest, Preemption_SecondHitRestartsTheRunningHit) {
    Probe p = ProbeUnit(TaskPriority::Attack);
    game::BaseCharacterController& ctl = Controller(*p.unit);
    auto* hit = Task<game::CharacterHitTask>(*p.unit);
    p.unit->ChangeState(BaseCharacter::State::Start);
    Frames(2);
    p.unit->GetHit(nullptr, 5, game::AnimDirection::Len, nullptr, {});
    Frames(10);  // 1/6 s into the 0.3 s hit
    ASSERT_EQ(ctl.curTask.Get(), hit);
    // Measured from the second hit. Had that not restarted the task, only about 0.3 - 0.17 = 0.13
    // s would be left and the lower bound would fail.
    double second = Now();
    p.unit->GetHit(nullptr, 5, game::AnimDirection::Len, nullptr, {});
    ASSERT_TRUE(RunUntil([&] { return ctl.curTask.Get() != hit; }, 2));
    // The restarted hit plays its whole 0.3 s again (plus the frames of the state changes).
    EXPECT_GE(Now() - second, 0.3 - 1e-6);
    // Five frames of slack make the limit 0.383 s. Two hits played one after the other would take
    // about 0.13 + 0.3 = 0.43 s and fail here.
    EXPECT_LE(Now() - second, 0.3 + 5.0 / 60);
}

TEST_F(SchedulerTest, TriggerQueue_OnePerTypeAndOnlyTheHighestPriorityWaits) {
    struct Case {
        std::vector<const std::type_info*> added;
        std::vector<const std::type_info*> pending;
    };
    const auto& hit = typeid(game::CharacterHitTask);
    const auto& die = typeid(game::CharacterDieTask);
    const auto& stun = typeid(game::CharacterStunTask);
    const auto& win = typeid(game::CharacterEndGameTask);
    // A second hit adds no entry. A die after a hit replaces it, while a hit after a die is
    // dropped, so for these two the result doesn't depend on the order of arrival.
    const Case cases[] = {
        {{&hit, &hit}, {&hit}},         {{&hit, &die}, {&die}},        {{&die, &hit}, {&die}},
        {{&hit, &stun, &hit}, {&stun}}, {{&stun, &die, &win}, {&win}},
    };
    for (const Case& c : cases) {
        Probe p = ProbeUnit(TaskPriority::Win);  // nothing pre-empts it, so triggers stay queued
        game::BaseCharacterController& ctl = Controller(*p.unit);
        for (const auto* type : c.added)
            for (auto* t : p.unit->gameObject().GetComponentsInChildren<CharacterTask>(true))
                if (typeid(*t) == *type) ctl.AddTriggerTask(*t);
        // No frame runs between the adds and this read, so the queue is just as AddTriggerTask
        // left it.
        std::vector<const std::type_info*> pending;
        for (const auto& r : ctl.triggerTasks) pending.push_back(&typeid(*r.Get()));
        ASSERT_EQ(pending.size(), c.pending.size());
        for (size_t i = 0; i < pending.size(); ++i) EXPECT_EQ(*pending[i], *c.pending[i]);
        game::ContentPoolable::KillEverything();
    }
}

TEST_F(SchedulerTest, TriggerQueue_HitPendingDuringStartWaitRunsOnceTheWaitIsDone) {
    auto& def = Definition(ItemID::Danh_Gan_1);
    // These fields are static and outlive the unit, so they are set before it spawns, and
    // skillsShown is put back at the end.
    game::BattleContext::skillsShown = true;
    game::BattleContext::waitDuration = 0.5f;
    game::BattleContext::hasNonIceSkill = true;
    auto& tmpl = Template(def, WithTriggers([](engine::SceneObject& tasks) {
                              Add<game::CharacterWaitForStart>(tasks, "WaitForStart");
                              Add<ProbeTask>(tasks, "Probe").priority = TaskPriority::Attack;
                          }));
    game::MainCharacter& u = Spawn(tmpl, CharacterSide::Player, {1, 1, 0});
    game::BaseCharacterController& ctl = Controller(u);
    auto* wait = Task<game::CharacterWaitForStart>(u);
    auto* probe = Task<ProbeTask>(u);
    u.ChangeState(BaseCharacter::State::Start);
    Frames(3);
    u.GetHit(nullptr, 5, game::AnimDirection::Len, nullptr, {});
    Frames(5);
    EXPECT_EQ(ctl.curTask.Get(), wait) << "the hit (400) waits behind the start wait (451)";
    EXPECT_EQ(ctl.triggerTasks.size(), 1u);
    // The start wait lasts W rounded up to whole idles: 0.5 s -> one 1 s idle (or 1.5 s).
    ASSERT_TRUE(RunUntil([&] { return ctl.curTask.Get() == Task<game::CharacterHitTask>(u); }, 3));
    // The wait of 0.5 s is rounded up to a whole 1 s idle; a hit let through at 0.5 s would fail
    // here.
    EXPECT_GE(Now(), 1.0);
    // With no task running after the wait, the pending hit takes the next step.
    EXPECT_EQ(probe->runs, 0);
    ASSERT_TRUE(RunUntil([&] { return ctl.curTask.Get() == probe; }, 2));
    game::BattleContext::skillsShown = false;
}

TEST_F(SchedulerTest, Rotation_RunOnceTaskLeavesTheQueueAndEmptyQueueWaitsForATrigger) {
    Probe p = ProbeUnit(TaskPriority::Attack, 2, /*loop=*/false);
    game::BaseCharacterController& ctl = Controller(*p.unit);
    p.unit->ChangeState(BaseCharacter::State::Start);
    Frames(30);
    EXPECT_EQ(p.task->runs, 1);
    EXPECT_EQ(p.task->dones, 1);
    EXPECT_TRUE(ctl.tasks.empty());
    EXPECT_EQ(ctl.curTask.Get(), nullptr);
    // With nothing to start, the controller stays in this state, from which a trigger can still be
    // picked up, as the hit below shows.
    EXPECT_EQ(ctl.CurState(), E_State::StartTask);
    p.unit->GetHit(nullptr, 5, game::AnimDirection::Len, nullptr, {});
    Frames(2);
    EXPECT_EQ(ctl.curTask.Get(), Task<game::CharacterHitTask>(*p.unit));
}

TEST_F(SchedulerTest, Rotation_RateSkipsTurnsAndSkippedTaskGoesToTheBack) {
    auto& def = Definition(ItemID::Danh_Gan_1);
    auto& tmpl = Template(def, WithTriggers([](engine::SceneObject& tasks) {
                              auto& rare = Add<ProbeTask>(tasks, "Rare");
                              rare.frames = 0;
                              rare.rate = 0.3f;
                              Add<ProbeTask>(tasks, "Common").frames = 0;
                          }));
    game::MainCharacter& u = Spawn(tmpl, CharacterSide::Player, {1, 1, 0});
    // The checks below rely on the probes coming back in the order they were added: Rare first,
    // then Common.
    auto probes = u.gameObject().GetComponentsInChildren<ProbeTask>(true);
    ASSERT_EQ(probes.size(), 2u);
    u.ChangeState(BaseCharacter::State::Start);
    Frames(60 * 20);
    const int rare = probes[0]->runs, common = probes[1]->runs;
    // Makes the sample large enough for the ratio: over 100 turns chance alone moves a share of
    // 0.3 by about sqrt(0.3 * 0.7 / 100) = 0.046, against a tolerance of 0.08.
    ASSERT_GT(common, 100);
    // Each turn of the rare task is taken with chance 0.3; it gets one turn per common run.
    EXPECT_NEAR(static_cast<double>(rare) / common, 0.3, 0.08);
}

TEST_F(SchedulerTest, Rotation_EveryRateZeroWaitsAFrameInsteadOfSpinning) {
    auto& def = Definition(ItemID::Danh_Gan_1);
    auto& tmpl = Template(
        def, WithTriggers([](engine::SceneObject& tasks) { Add<ProbeTask>(tasks, "Never").rate = 0; }));
    game::MainCharacter& u = Spawn(tmpl, CharacterSide::Player, {1, 1, 0});
    u.ChangeState(BaseCharacter::State::Start);
    // If skipped turns were retried within one frame, this call would not return, because a rate
    // of 0 gives no turn that succeeds.
    Frames(10);
    EXPECT_EQ(Task<ProbeTask>(u)->runs, 0);
    u.GetHit(nullptr, 5, game::AnimDirection::Len, nullptr, {});
    Frames(2);
    EXPECT_EQ(Controller(u).curTask.Get(), Task<game::CharacterHitTask>(u));
}

TEST_F(SchedulerTest, StateChange_CostsOneFramePerStep) {
    // StartTask (1) -> DoingTask (the task's one frame, then its end: 2) -> DoneTask (1): the probe
    // is started again every 4 frames.
    Probe p = ProbeUnit(TaskPriority::Idle, 1);
    p.unit->ChangeState(BaseCharacter::State::Start);
    Frames(1);
    int before = p.task->runs;
    // 40 frames hold 40 / 4 = 10 starts wherever in the cycle the count begins, so the phase after
    // the first frame doesn't matter.
    Frames(40);
    EXPECT_EQ(p.task->runs - before, 10);
}

TEST_F(SchedulerTest, StartTwice_RestartsTheLoopFromStartTask) {
    Probe p = ProbeUnit(TaskPriority::Attack);
    game::BaseCharacterController& ctl = Controller(*p.unit);
    p.unit->ChangeState(BaseCharacter::State::Start);
    Frames(5);
    ASSERT_EQ(p.task->runs, 1);
    // The event reaches the unit while its probe is running. The state is checked with no frame in
    // between, so the reset has to happen within Invoke itself.
    game::GameEvent::OnStartGame.Invoke();
    EXPECT_EQ(ctl.CurState(), E_State::StartTask);
    Frames(3);
    // The cut-off probe was finished and requeued, so the new loop starts it again.
    EXPECT_EQ(p.task->dones, 1);
    EXPECT_EQ(ctl.curTask.Get(), p.task);
    EXPECT_EQ(p.task->runs, 2);
}
