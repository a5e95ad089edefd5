#pragma once
// A stored countdown of the daily schedules. Only the fields below are written to the schedule
// file; the run-time links (cached start, schedule data, forced finish) belong next to them.

#include <cstdint>

namespace game {

// Stored in the schedule file: values never change.
enum class ScheduleID : int32_t {
    None = 0,
    DailyReward = 1,
    AdsWatchToday = 2,
    AdsWatchDelay = 3,
};

struct ScheduleTask {
    ScheduleID id = ScheduleID::None;
    int64_t startTime = 0;  // local date-time in 100 ns ticks since 0001-01-01
    bool started = false;
    int32_t usedPeriodCount = 0;
    double onlineSeconds = 0;

    bool operator==(const ScheduleTask&) const = default;
};

}  // namespace game
