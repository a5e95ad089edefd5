#pragma once
// Priorities of unit tasks (higher pre-empts lower) and the steps of the task scheduler.

#include <optional>

#include "core/EnumUtil.h"
#include "platform/Routine.h"

namespace game {

struct TaskPriority {
    static constexpr int Idle = 0;
    static constexpr int Move = 100;
    static constexpr int Attack = 200;
    static constexpr int Skill = 300;
    static constexpr int Ultimate = 301;
    static constexpr int TocBien = 302;
    static constexpr int Hit = 400;
    static constexpr int HitLoop = 401;
    static constexpr int HitSkill = 450;
    static constexpr int Wait = 451;
    static constexpr int Stun = 452;
    static constexpr int Die = 500;
    static constexpr int PlayerAppear = 520;
    static constexpr int Win = 550;
};

// The scheduler's step (BaseCharacterController::E_State).
enum class E_State { None = 0, StartTask = 1, DoingTask = 2, DoneTask = 3, OutTrigger = 4 };

template <>
struct EnumTraits<E_State> {
    static constexpr EnumEntry<E_State> entries[] = {{E_State::None, "None"},
                                                     {E_State::StartTask, "StartTask"},
                                                     {E_State::DoingTask, "DoingTask"},
                                                     {E_State::DoneTask, "DoneTask"},
                                                     {E_State::OutTrigger, "OutTrigger"}};
};

// What a task's Doing() yields: nothing (resume next frame) or a wait handed to the engine.
using TaskYield = std::optional<engine::Wait>;

}  // namespace game
