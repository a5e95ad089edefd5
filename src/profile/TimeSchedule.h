#pragma once
// The daily schedules: named countdowns that survive restarts (the wait before the next free
// video, the day's allowance that ends at midnight). Each ScheduleTask is driven by an authored
// ScheduleData and stored in the file "TimeSchedulePath" of the data folder, rewritten whole on
// every change.
//
//     TimeSchedule& schedules = TimeSchedule::Instance();
//     schedules.Init();                                        // once, by the start-up
//     ScheduleTask* wait = schedules.GetScheduleTask(ScheduleID::AdsWatchDelay);
//     if (wait->IsFinished()) { ...; wait->Start(); }
//
// "Now" is the device's local date and time; tests set their own clock with SetClock. Time spent
// in the background while the process lives is not counted (OnAppPaused, called by the app's
// focus notices), except by schedules that end at midnight, whose end is a time of day. A stored
// task that starts after now or claims more run time than its length cannot be true and is
// reset to count from now, with a line: a damaged file never ends a wait early.
// Main thread only.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Event.h"
#include "profile/DateTime.h"
#include "profile/ScheduleData.h"
#include "profile/ScheduleTask.h"

namespace game {

class TimeSchedule {
public:
    static constexpr std::string_view Path = "TimeSchedulePath";
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // While set, the background handling is skipped (a cheat).
    static inline bool cheatTime = false;

    // The authored schedules, in order.
    std::vector<ScheduleData> scheduleDatas = AuthoredScheduleDatas();
    // The stored tasks, one per schedule after Load.
    std::vector<ScheduleTask> scheduleTasks;
    // The ids of the tasks whose schedule is onlyOnline.
    std::vector<ScheduleID> onlyOnlineTasks;
    // Raised after every return from the background.
    Event<> OnResetStartTime;

    TimeSchedule() = default;
    // Stops listening to the app's background notices.
    ~TimeSchedule();
    // Tasks point at their schedule: it is not copied.
    TimeSchedule(const TimeSchedule&) = delete;
    TimeSchedule& operator=(const TimeSchedule&) = delete;

    // The schedules of the process.
    static TimeSchedule& Instance();
    // DailyReward (the day, first one free), AdsWatchToday (running until local midnight),
    // AdsWatchDelay (five minutes between two free videos).
    static std::vector<ScheduleData> AuthoredScheduleDatas();

    // Reads every ScheduleData, then Load.
    void Init();
    // Reads the file (none or unreadable: no tasks), repairs it, adds a task for every schedule
    // it lacks and drops those of schedules that are gone, then saves.
    void Load();
    // False (logged) when the file could not be written.
    bool Save();
    // Deletes the file.
    void Clear();

    ScheduleTask* GetScheduleTask(ScheduleID id);
    const ScheduleData* GetScheduleData(ScheduleID id) const;

    // Now, local.
    DateTime GetTime() const;
    // The clock read for now (the system clock when empty).
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Going to the background keeps each task's run time; coming back counts on from it, saves
    // and raises OnResetStartTime. A return without a departure (or a second departure) changes
    // nothing.
    void OnAppPaused(bool isPaused);

    // "45s", "2m 5s", "01:05:09" (under a day with hours), "1 days 1 hours".
    static std::string GetStringTime(double remainSeconds);
    // "00:02:05" under a day, "1 days 1 hours" from a day.
    static std::string GetStringTime1(double remainSeconds);
    // Today is Saturday or Sunday.
    bool IsWeekend() const;

private:
    void CheckStoredTimes(ScheduleTask& task, DateTime now);

    Clock clock_;
    bool paused_ = false;
    int pauseListener_ = 0;  // the app's background notices, from the first Init
};

}  // namespace game
