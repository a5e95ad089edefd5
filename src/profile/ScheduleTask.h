#pragma once
// A stored countdown of the daily schedules. Only the first five fields are written to the
// schedule file; the rest links the task to its schedule at run time.
//
// A task reads its clock and its ScheduleData through the TimeSchedule that holds it (the
// process's one when it is held by none). Reading a task whose start lies after now (the clock
// was set back) moves the start to now, so a countdown never grows beyond its length.

#include <cstdint>

#include "profile/DateTime.h"

namespace game {

// Stored in the schedule file: values never change.
enum class ScheduleID : int32_t {
    None = 0,
    DailyReward = 1,
    AdsWatchToday = 2,
    AdsWatchDelay = 3,
};

class TimeSchedule;
struct ScheduleData;

struct ScheduleTask {
    ScheduleID id = ScheduleID::None;
    int64_t startTime = 0;  // local date-time in 100 ns ticks since 0001-01-01
    bool started = false;
    int32_t usedPeriodCount = 0;
    double onlineSeconds = 0;  // seconds run, taken when the game went to the background

    // Not stored.
    TimeSchedule* _schedule = nullptr;
    bool _forceFinish = false;

    // A new task of the schedule `id` held by `schedule`: initialised, and finished from the
    // start when its data says forceFinishFirstTime. Not saved.
    static ScheduleTask Create(TimeSchedule& schedule, ScheduleID id);

    // Start := now, usedPeriodCount 0, not forced, onlineSeconds 0, started := autoStart. Not saved.
    void Init();
    // Init, then running from now; saves the schedule file.
    void Start();
    // Init; saves the schedule file.
    void Reset();
    void SetStartTime(DateTime start) { startTime = start.ticks; }
    DateTime StartTime() const { return {startTime}; }

    // The authored data of this task's id, or null when the schedule has none.
    const ScheduleData* data() const;
    // 0 when not started, else the seconds since the start, within 0..totalPeriodSeconds.
    double runSeconds();
    // Whole sub-periods run.
    int32_t achievedPeriodCount();
    // Seconds left: 0 when forced or ended; the whole length when not started; until the next
    // local midnight for a schedule that ends with the day.
    double remainSeconds();
    // Not started, or nothing left.
    bool IsFinished();
    bool forceFinish() const { return _forceFinish; }
    void setForceFinish(bool v) { _forceFinish = v; }

    // The stored fields only.
    bool operator==(const ScheduleTask& o) const {
        return id == o.id && startTime == o.startTime && started == o.started &&
               usedPeriodCount == o.usedPeriodCount && onlineSeconds == o.onlineSeconds;
    }

private:
    TimeSchedule& schedule() const;
    // Now, after moving a start that lies in the future back to now.
    DateTime Now();
};

}  // namespace game
