/*
 * Runs the unit's tasks one at a time. Validate sorts the tasks found in the tree, Init refills
 * the queue from them, and Run starts the loop, in that order. The loop calls Advance, which takes
 * one Step and then lets a pending trigger override its outcome. Hits, death and the end of the
 * battle reach the loop through AddTriggerTask alone, so they take effect at the loop's next step
 * and not inside the event. A task leaves through FinishTask, whether it ended, was cut off or was
 * caught by a restart.
 */
#include "battle/characters/BaseCharacterController.h"

#include <algorithm>
#include <typeinfo>

#include "battle/characters/CharacterTasks.h"
#include "battle/characters/MainCharacter.h"

namespace game {

// Copies only the authored references. The queue, the current task and the pending triggers stay
// empty until Init and Run fill them for the copy.
BaseCharacterController::BaseCharacterController(const BaseCharacterController& other)
    : engine::ComponentT<BaseCharacterController, BaseCharacterModule>(other),
      taskList(other.taskList),
      idleList(other.idleList),
      hitTask(other.hitTask),
      dieTask(other.dieTask),
      endGameTask(other.endGameTask),
      stunTask(other.stunTask) {}

// Covers the same members as the copy constructor: a copied reference left out here would still
// point into the tree it was copied from.
void BaseCharacterController::RemapRefs(const engine::RefRemap& remap) {
    BaseCharacterModule::RemapRefs(remap);
    remap.Remap(taskList);
    remap.Remap(idleList);
    remap.Remap(hitTask);
    remap.Remap(dieTask);
    remap.Remap(endGameTask);
    remap.Remap(stunTask);
}

void BaseCharacterController::Validate() {
    taskList.clear();
    idleList.clear();
    hitTask.Reset();
    dieTask.Reset();
    endGameTask.Reset();
    stunTask.Reset();
    engine::SceneObject& unit = rootTf ? *rootTf.Get() : gameObject();
    for (CharacterTask* t : unit.GetComponentsInChildren<CharacterTask>(true)) {
        // No else follows, so an idle task is listed here and still goes on to taskList, which is
        // how it gets its turns.
        if (dynamic_cast<CharacterIdleTask*>(t)) idleList.emplace_back(t);
        if (dynamic_cast<CharacterHitTask*>(t)) {
            // The first task of a kind in tree order takes the slot; a later one is left out of
            // taskList too, so it never enters the rotation from there.
            if (!hitTask) hitTask = engine::Ref<CharacterTask>(t);
        } else if (dynamic_cast<CharacterDieTask*>(t)) {
            if (!dieTask) dieTask = engine::Ref<CharacterTask>(t);
        } else if (dynamic_cast<CharacterEndGameTask*>(t)) {
            if (!endGameTask) endGameTask = engine::Ref<CharacterTask>(t);
        } else if (dynamic_cast<CharacterStunTask*>(t)) {
            if (!stunTask) stunTask = engine::Ref<CharacterTask>(t);
        } else {
            taskList.emplace_back(t);
        }
    }
}

// idleList needs no pass of its own, because its ordinary tasks are in taskList as well.
void BaseCharacterController::SetRoot(MainCharacter& owner) {
    BaseCharacterModule::SetRoot(owner);
    for (const auto& t : taskList)
        if (CharacterTask* task = t.Get()) task->SetRoot(owner);
    for (CharacterTask* t : {hitTask.Get(), dieTask.Get(), stunTask.Get(), endGameTask.Get()})
        if (t) t->SetRoot(owner);
}

void BaseCharacterController::Init() {
    StopAllRoutines();
    curState = E_State::None;
    // The old task is dropped without Done, so the next Run has no task from the previous set-up
    // to finish.
    curTask.Reset();
    // Refilling from taskList brings back tasks without loop that ran once and left the queue.
    tasks.assign(taskList.begin(), taskList.end());
    MainCharacter* owner = root.Get();
    if (owner) {
        for (const auto& t : taskList)
            if (CharacterTask* task = t.Get()) task->Setup(*owner);
        for (CharacterTask* t : {hitTask.Get(), dieTask.Get(), stunTask.Get(), endGameTask.Get()})
            if (t) t->Setup(*owner);
    }
    triggerTasks.clear();
}

void BaseCharacterController::GetHit(MainCharacter*, int32_t, AnimDirection, Item*, engine::Vec3) {
    if (CharacterTask* t = hitTask.Get()) AddTriggerTask(*t);
}

void BaseCharacterController::OnDie() {
    CharacterTask* t = dieTask.Get();
    if (!t) return;
    // The direction is handed over before queuing, so the task has it by the time the loop runs
    // it.
    if (auto* die = dynamic_cast<CharacterDieTask*>(t); die && root)
        die->SetAttackDirection(root->attackDirection);
    AddTriggerTask(*t);
}

void BaseCharacterController::OnWin() {
    CharacterTask* t = endGameTask.Get();
    if (t && root && root->characterSide == CharacterSide::Player) AddTriggerTask(*t);
}

// The player's defeat is the enemy's victory, so here the enemy side plays its end-game task;
// OnWin is the mirror case.
void BaseCharacterController::OnLose() {
    CharacterTask* t = endGameTask.Get();
    if (t && root && root->characterSide == CharacterSide::Enemy) AddTriggerTask(*t);
}

void BaseCharacterController::AddTriggerTask(CharacterTask& task) {
    if (MainCharacter* owner = root.Get()) task.Setup(*owner);
    const std::type_info& type = typeid(task);
    // Removes dead references along with the older entry of the same type. The loops below
    // dereference every entry, so this has to come first.
    std::erase_if(triggerTasks, [&](const engine::Ref<CharacterTask>& r) {
        CharacterTask* p = r.Get();
        return !p || typeid(*p) == type;
    });
    triggerTasks.emplace_back(&task);
    // The new task competes too: with priority 5 pending, a new task of priority 3 is dropped at
    // once. Tasks of equal priority but different type wait together, in order of arrival.
    int highest = triggerTasks.front()->priority;
    for (const auto& r : triggerTasks) highest = std::max(highest, r->priority);
    std::erase_if(triggerTasks,
                  [highest](const engine::Ref<CharacterTask>& r) { return r->priority != highest; });
}

void BaseCharacterController::OnDoneTask(CharacterTask& task) {
    if (task.priority != TaskPriority::Die) return;
    curState = E_State::None;
    curTask.Reset();
    // Triggers still pending are dropped, so none of them can follow the death task.
    triggerTasks.clear();
}

void BaseCharacterController::FinishTask(CharacterTask& task) {
    engine::Ref<CharacterTask> keep(&task);
    task.Done();
    // The flag is read after Done, so a value changed there counts. A trigger task with loop set
    // joins the rotation here as well.
    if (task.loop && keep) tasks.push_back(keep);
    OnDoneTask(task);
}

void BaseCharacterController::Run() {
    StopAllRoutines();
    // A task cut off by the restart is finished like a pre-empted one, so it is not lost.
    if (CharacterTask* task = curTask.Get()) FinishTask(*task);
    curTask.Reset();
    if (isActiveAndEnabled()) StartRoutine(MainLoop());
}

// ---- the main loop ----

engine::Routine BaseCharacterController::MainLoop() {
    curState = E_State::StartTask;
    curTask.Reset();
    Pipeline pipe{E_State::StartTask, false, {}};
    for (;;) {
        std::optional<LoopStep> step = Advance(pipe);
        if (!step) co_return;
        if (step->wait)
            co_await *step->wait;
        else
            co_await engine::NextFrame();
        // The pipeline is replaced only after the wait, because the wait may lie inside its
        // generator. With next None the same pipeline goes on, which resumes the task's Doing.
        if (step->next != E_State::None) {
            curState = step->next;
            pipe = Pipeline{step->next, false, {}};
        }
    }
}

bool BaseCharacterController::ShouldPreempt() const {
    if (triggerTasks.empty()) return false;
    CharacterTask* pending = triggerTasks.front().Get();
    if (!pending) return false;
    CharacterTask* cur = curTask.Get();
    return !cur || cur->CanTrigger(*pending);
}

std::optional<BaseCharacterController::LoopStep> BaseCharacterController::Advance(Pipeline& pipe) {
    std::optional<LoopStep> step = Step(pipe);
    // A pending trigger that may cut in replaces whatever the step asked for.
    if (step && ShouldPreempt()) return LoopStep{nullptr, E_State::OutTrigger};
    return step;
}

// One step of the current state. A step that names a next state is the state's last: the loop
// starts a fresh pipeline for that state after the step's wait.
std::optional<BaseCharacterController::LoopStep> BaseCharacterController::Step(Pipeline& pipe) {
    switch (pipe.state) {
        case E_State::StartTask: {
            if (!curTask) {
                // Each task that fails its rate goes to the back; one full pass of failures (or an
                // empty queue) waits a frame, where a pending trigger can take over.
                size_t tries = tasks.size();
                // With A, B, C queued and A failing, the queue becomes B, C, A; if B passes it
                // runs and leaves C, A. Dead references drop out on the way.
                while (tries-- > 0 && !curTask) {
                    engine::Ref<CharacterTask> t = tasks.front();
                    tasks.pop_front();
                    if (!t) continue;
                    if (t->CheckRate())
                        curTask = t;
                    else
                        tasks.push_back(t);
                }
                if (!curTask) return LoopStep{};
            }
            curTask->Run();
            OnStartTask(*curTask);
            return LoopStep{nullptr, E_State::DoingTask};
        }
        case E_State::DoingTask: {
            // Doing is created once per pipeline; later steps resume the same generator.
            if (!pipe.doingStarted) {
                pipe.doingStarted = true;
                if (CharacterTask* task = curTask.Get()) pipe.doing = task->Doing();
            }
            if (curTask && pipe.doing.Next()) {
                const TaskYield& wait = pipe.doing.Current();
                return LoopStep{wait ? &*wait : nullptr, E_State::None};
            }
            return LoopStep{nullptr, E_State::DoneTask};
        }
        case E_State::DoneTask: {
            if (CharacterTask* task = curTask.Get()) FinishTask(*task);
            curTask.Reset();
            return LoopStep{nullptr, E_State::StartTask};
        }
        case E_State::OutTrigger: {
            // The interrupted task is finished before the trigger is taken, so a looping one is
            // back in the queue first.
            if (CharacterTask* task = curTask.Get()) FinishTask(*task);
            curTask.Reset();
            while (!triggerTasks.empty() && !triggerTasks.front()) triggerTasks.pop_front();
            // Finishing a death task clears the triggers, so the queue can be empty by now.
            if (triggerTasks.empty()) return LoopStep{nullptr, E_State::StartTask};
            // A trigger starts without CheckRate, which applies to the rotation only.
            curTask = triggerTasks.front();
            triggerTasks.pop_front();
            curTask->Run();
            OnStartTask(*curTask);
            return LoopStep{nullptr, E_State::DoingTask};
        }
        case E_State::None:
            break;
    }
    return std::nullopt;
}

}  // namespace game
