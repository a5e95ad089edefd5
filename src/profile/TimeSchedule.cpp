/*
 * Runs the named countdowns by pairing fixed schedule definitions with stored tasks through their
 * ids. Init prepares the definitions, then Load reads, mends and completes the task list and links
 * the tasks back to this object. OnAppPaused later shifts start times so that background time does
 * not count. The current time comes from GetTime, so a test clock has to be set before Init to
 * govern loading as well.
 */
#include "profile/TimeSchedule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/AppEvents.h"
#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/RecordRepair.h"

namespace game {

namespace {

int32_t IdNumber(ScheduleID id) {
    return static_cast<int32_t>(id);
}

// Whole days, hours, minutes and seconds of a span; negative or unreadable spans are 0.
struct Span {
    int64_t days = 0;
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;

    // The negated test also turns NaN into 0, since NaN compares false with everything. A total of
    // 90061 seconds splits into 1 day, 1 hour, 1 minute and 1 second.
    explicit Span(double total) {
        // Ten million days is beyond any countdown and keeps the arithmetic exact.
        if (!(total > 0)) total = 0;
        int64_t s = static_cast<int64_t>(std::min(total, 864e12));
        days = s / 86400;
        hours = s / 3600 % 24;
        minutes = s / 60 % 60;
        seconds = s % 60;
    }
    // Leaves the days out, so both callers use it only when days is 0.
    std::string Clock() const {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", static_cast<int>(hours), static_cast<int>(minutes),
                      static_cast<int>(seconds));
        return buf;
    }
    std::string DaysHours() const { return std::to_string(days) + " days " + std::to_string(hours) + " hours"; }
};

}  // namespace

TimeSchedule& TimeSchedule::Instance() {
    static TimeSchedule schedule;
    return schedule;
}

std::vector<ScheduleData> TimeSchedule::AuthoredScheduleDatas() {
    // The fields of strPeriod are days, hours, minutes and seconds: "0:0:5:0" is the five-minute
    // wait.
    std::vector<ScheduleData> datas(3);
    datas[0].id = ScheduleID::DailyReward;
    datas[0].strPeriod = "1:0:0:0";
    datas[0].forceFinishFirstTime = true;
    datas[0].isFinishWhenNewDay = true;
    // Runs from the first launch, so the day's allowance ends at the first midnight.
    datas[1].id = ScheduleID::AdsWatchToday;
    datas[1].strPeriod = "1:0:0:0";
    datas[1].autoStart = true;
    datas[1].isFinishWhenNewDay = true;
    datas[2].id = ScheduleID::AdsWatchDelay;
    datas[2].strPeriod = "0:0:5:0";
    datas[2].forceFinishFirstTime = true;
    return datas;
}

TimeSchedule::~TimeSchedule() {
    // The listener captures this object and must not outlive it.
    if (pauseListener_ != 0) engine::AppEvents::RemoveListener(pauseListener_);
}

void TimeSchedule::Init() {
    // Load compares stored run times with totalPeriodSeconds, so the definitions are initialized
    // before it runs.
    for (ScheduleData& d : scheduleDatas) d.Init();
    Load();
    // A repeated Init reloads the tasks but does not register a second listener.
    if (pauseListener_ == 0)
        pauseListener_ = engine::AppEvents::AddPauseListener([this](bool paused) { OnAppPaused(paused); });
}

const ScheduleData* TimeSchedule::GetScheduleData(ScheduleID id) const {
    for (const ScheduleData& d : scheduleDatas)
        if (d.id == id) return &d;
    return nullptr;
}

ScheduleTask* TimeSchedule::GetScheduleTask(ScheduleID id) {
    // The pointer leads into scheduleTasks, which Load replaces, so fetch it again after a load.
    for (ScheduleTask& t : scheduleTasks)
        if (t.id == id) return &t;
    return nullptr;
}

DateTime TimeSchedule::GetTime() const {
    return DateTime::FromLocal(clock_ ? clock_() : std::chrono::system_clock::now());
}

void TimeSchedule::CheckStoredTimes(ScheduleTask& task, DateTime now) {
    const ScheduleData* d = GetScheduleData(task.id);
    if (!d) return;
    auto said = [&](const std::string& what) {
        engine::Log::Error("Repaired ", Path, ": tasks[", IdNumber(task.id), "].", what);
    };
    // A task that is not started has no meaningful start time and skips this test.
    if (task.started && task.startTime > now.ticks) {
        said("startTime: " + task.StartTime().ToString() + " is after now (" + now.ToString() +
             "); the task counts from now");
        task.SetStartTime(now);
        task.onlineSeconds = 0;
    }
    // Run time is taken within the length (a day for those that end at midnight).
    double most = d->isFinishWhenNewDay ? 86400.0 : d->totalPeriodSeconds;
    // For a schedule that ends at midnight, 86400 stored seconds are kept and 86401 restart the
    // task.
    if (task.onlineSeconds > most) {
        said("onlineSeconds: " + std::to_string(task.onlineSeconds) + " is more than the length " +
             std::to_string(most) + "; the task counts from now");
        task.onlineSeconds = 0;
        task.SetStartTime(now);
    }
}

void TimeSchedule::Load() {
    paused_ = false;
    std::optional<ScheduleTaskList> stored = DataPersistent::ReadDataExist<ScheduleTaskList>(Path, true);
    ScheduleTaskList tasks = stored ? std::move(*stored) : ScheduleTaskList{};
    for (const std::string& line : RepairRecord(tasks).Lines()) engine::Log::Error("Repaired ", Path, ": ", line);
    // Read once, so that the tasks are measured against the same moment.
    DateTime now = GetTime();
    for (ScheduleTask& t : tasks) {
        // Stored tasks get their link to this object before CheckStoredTimes calls their methods.
        t._schedule = this;
        t._forceFinish = false;
        CheckStoredTimes(t, now);
    }
    scheduleTasks = std::move(tasks);
    // GetScheduleTask searches scheduleTasks, so the stored tasks have to be moved in before the
    // gaps are looked for.
    for (const ScheduleData& d : scheduleDatas)
        if (!GetScheduleTask(d.id)) scheduleTasks.push_back(ScheduleTask::Create(*this, d.id));
    std::erase_if(scheduleTasks, [&](const ScheduleTask& t) {
        if (GetScheduleData(t.id)) return false;
        engine::Log::Info(Path, ": schedule ", IdNumber(t.id), " is no longer in the game; its task is dropped");
        return true;
    });
    onlyOnlineTasks.clear();
    for (ScheduleTask& t : scheduleTasks) {
        const ScheduleData* d = GetScheduleData(t.id);
        if (!d || !d->onlyOnline) continue;
        onlyOnlineTasks.push_back(t.id);
        // Time while the game was closed does not count for these: with 120 seconds run, the start
        // is put 120 seconds before now.
        t.SetStartTime(now.AddSeconds(-t.onlineSeconds));
    }
    // Saved at the end so that repairs, added tasks and dropped tasks reach the file together.
    Save();
}

bool TimeSchedule::Save() {
    return DataPersistent::SaveData(Path, scheduleTasks, true);
}

void TimeSchedule::Clear() {
    DataPersistent::ClearData(Path, true);
}

void TimeSchedule::OnAppPaused(bool isPaused) {
    // A second pause notice would take the run time again with background time in it, so a
    // repeated state is ignored.
    if (cheatTime || isPaused == paused_) return;
    paused_ = isPaused;
    DateTime now = GetTime();
    // A task paused after 100 seconds keeps 100. If the app returns 50 seconds later, the start
    // becomes now minus 100, and those 50 seconds are left out.
    for (ScheduleTask& t : scheduleTasks) {
        const ScheduleData* d = GetScheduleData(t.id);
        // Midnight is a time of day: moving the start would carry a finished day into the next.
        if (d && d->isFinishWhenNewDay) continue;
        if (isPaused)
            t.onlineSeconds = t.runSeconds();
        else
            t.SetStartTime(now.AddSeconds(-t.onlineSeconds));
    }
    // Departures are saved too, because the system may end the process in the background. The
    // event comes last, when listeners can read the shifted start times.
    Save();
    if (!isPaused) OnResetStartTime.Invoke();
}

std::string TimeSchedule::GetStringTime(double remainSeconds) {
    Span s(remainSeconds);
    // The format changes at a minute and at an hour: 59 gives "59s", 60 gives "1m 0s" and 3600
    // gives "01:00:00".
    if (s.days == 0 && s.hours == 0 && s.minutes == 0) return std::to_string(s.seconds) + "s";
    if (s.days != 0 || s.hours != 0) return s.days == 0 ? s.Clock() : s.DaysHours();
    return std::to_string(s.minutes) + "m " + std::to_string(s.seconds) + "s";
}

std::string TimeSchedule::GetStringTime1(double remainSeconds) {
    Span s(remainSeconds);
    return s.days == 0 ? s.Clock() : s.DaysHours();
}

bool TimeSchedule::IsWeekend() const {
    // Days count from Sunday as 0, which makes Saturday 6.
    int dow = GetTime().DayOfWeek();
    return dow == 0 || dow == 6;
}

}  // namespace game
