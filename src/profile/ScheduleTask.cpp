/*
 * Runs a countdown from a stored start time instead of a ticking counter: the time run and the
 * time left are worked out from the schedule's clock whenever they are asked for. Those reads go
 * through Now, which may move the start and save, so even a query can change the task.
 */
#include "profile/ScheduleTask.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "profile/TimeSchedule.h"

namespace game {

ScheduleTask ScheduleTask::Create(TimeSchedule& schedule, ScheduleID id) {
    ScheduleTask task;
    task._schedule = &schedule;
    task.id = id;
    // Init reads the clock and the data through _schedule and id, so both are set first. It also
    // clears _forceFinish, which is why that is set afterwards.
    task.Init();
    const ScheduleData* d = task.data();
    task._forceFinish = d && d->forceFinishFirstTime;
    return task;
}

TimeSchedule& ScheduleTask::schedule() const {
    return _schedule ? *_schedule : TimeSchedule::Instance();
}

const ScheduleData* ScheduleTask::data() const {
    return schedule().GetScheduleData(id);
}

void ScheduleTask::Init() {
    SetStartTime(schedule().GetTime());
    usedPeriodCount = 0;
    _forceFinish = false;
    onlineSeconds = 0;
    const ScheduleData* d = data();
    started = d && d->autoStart;
}

void ScheduleTask::Start() {
    Init();
    started = true;
    schedule().Save();
}

void ScheduleTask::Reset() {
    Init();
    schedule().Save();
}

DateTime ScheduleTask::Now() {
    DateTime now = schedule().GetTime();
    if (started && startTime > now.ticks) {
        engine::Log::Info("Schedule ", static_cast<int32_t>(id), ": the clock (", now.ToString(),
                          ") is before the start (", StartTime().ToString(), "); it counts from now");
        SetStartTime(now);
        schedule().Save();
    }
    return now;
}

double ScheduleTask::runSeconds() {
    if (!started) return 0;
    const ScheduleData* d = data();
    double total = d ? d->totalPeriodSeconds : 0;
    // The two arguments may be evaluated in either order. If the old start is read before Now
    // moves it, the difference is negative and the clamp still gives 0.
    double run = DateTime::SecondsBetween(StartTime(), Now());
    return std::clamp(run, 0.0, total);
}

int32_t ScheduleTask::achievedPeriodCount() {
    const ScheduleData* d = data();
    if (!d || d->onePeriodSeconds <= 0) return 0;
    // With 300 seconds in 3 sub-periods, 250 seconds run give 2. The clamp in runSeconds stops the
    // count at the full length.
    return static_cast<int32_t>(runSeconds() / d->onePeriodSeconds);
}

double ScheduleTask::remainSeconds() {
    if (_forceFinish) return 0;
    const ScheduleData* d = data();
    double total = d ? d->totalPeriodSeconds : 0;
    if (!started) return total;
    if (!d || !d->isFinishWhenNewDay) return std::max(0.0, total - runSeconds());
    // Ends at the first local midnight after the start, whatever the year.
    DateTime now = Now();
    // The authored length plays no part here: at 23:30 on the starting day, 86400 - 84600 = 1800
    // seconds are left.
    if (StartTime().DayNumber() < now.DayNumber()) return 0;
    return 86400 - now.SecondsOfDay();
}

bool ScheduleTask::IsFinished() {
    return !started || remainSeconds() <= 0;
}

}  // namespace game
