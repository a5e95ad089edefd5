#pragma once
// BaseCharacterController: the unit's task scheduler, a module of the unit.
//
// Ordinary tasks wait in a rotation queue (`tasks`) and run one after another; events (a hit,
// death, victory, a stun) push trigger tasks that pre-empt the running task when its CanTrigger
// allows. The main loop is one routine per unit that advances a pipeline for the current E_State
// by one step per run:
//   StartTask -> DoingTask -> DoneTask -> StartTask ..., and OutTrigger -> DoingTask on pre-emption.
// Every change of E_State costs one frame; a task's own waits pass through to the engine.
//
// - An empty rotation queue (every ordinary task ran once without `loop`) idles one frame at a
//   time until a trigger arrives; a queue whose tasks all fail their rate in one full pass also
//   waits a frame before trying again, so the loop never spins inside a frame.
// - The death task ends the loop: its Done returns the unit to the pool, which stops the routine.

#include <deque>
#include <optional>
#include <vector>

#include "battle/characters/BaseCharacter.h"
#include "battle/characters/CharacterTask.h"
#include "battle/characters/TaskPriority.h"
#include "platform/Generator.h"
#include "platform/Routine.h"

namespace game {

class BaseCharacterController : public engine::ComponentT<BaseCharacterController, BaseCharacterModule> {
public:
    using E_State = game::E_State;

    // Every task in the unit's tree except hit, die, end-game and stun, in tree order.
    std::vector<engine::Ref<CharacterTask>> taskList;
    std::vector<engine::Ref<CharacterTask>> idleList;
    engine::Ref<CharacterTask> hitTask, dieTask, endGameTask, stunTask;
    std::deque<engine::Ref<CharacterTask>> tasks;
    engine::Ref<CharacterTask> curTask;
    std::deque<engine::Ref<CharacterTask>> triggerTasks;

    E_State CurState() const { return curState; }
    void SetCurState(E_State s) { curState = s; }

    // Gathers the task lists from the unit's tree (the template's authoring step).
    void Validate();

    void SetRoot(MainCharacter& owner) override;
    void Init() override;
    void OnStart() override { Run(); }
    void GetHit(MainCharacter* reason, int32_t dmg, AnimDirection attackDirection, Item* hitFx,
                engine::Vec3 hitPos) override;
    void OnDie() override;
    void OnWin() override;
    void OnLose() override;

    // Queues a trigger: at most one per task type waits, and only the highest pending priority
    // survives.
    void AddTriggerTask(CharacterTask& task);
    virtual void OnStartTask(CharacterTask& /*task*/) {}
    virtual void OnDoneTask(CharacterTask& task);
    void InitTask(ItemID /*id*/) {}

    // Stops every routine of the scheduler and starts the main loop from StartTask (a running
    // task is finished first).
    void Run();

    BaseCharacterController() = default;
    BaseCharacterController(const BaseCharacterController& other);
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    // The wait (null: one frame) points into the task's Doing, which lives until the loop
    // steps again, after the wait; plain data, so passing a step on copies a few bytes.
    struct LoopStep {
        const engine::Wait* wait = nullptr;
        E_State next = E_State::None;
    };
    // Where the main loop stands inside the current E_State's step: plain data in the loop's
    // frame (not nested generators), so a frame of waiting costs one resume of the task's Doing.
    struct Pipeline {
        E_State state = E_State::None;
        bool doingStarted = false;
        engine::Generator<TaskYield> doing;
    };
    engine::Routine MainLoop();
    // The next step of the pipeline, with pre-emption applied; nullopt ends the loop.
    std::optional<LoopStep> Advance(Pipeline& pipe);
    std::optional<LoopStep> Step(Pipeline& pipe);
    void FinishTask(CharacterTask& task);
    bool ShouldPreempt() const;

    E_State curState = E_State::None;
};

}  // namespace game
