#pragma once
// The authored shape of one daily schedule: how long its countdown runs and how it ends. Never
// stored in the schedule file.

#include <cstdint>
#include <string>

#include "profile/ScheduleTask.h"

namespace game {

struct ScheduleData {
    ScheduleID id = ScheduleID::None;
    // Days, hours, minutes and seconds, e.g. "0:0:5:0"; an unreadable part counts as 0.
    std::string strPeriod = "0:0:0:0";
    int32_t timeUpCount = 1;  // equal sub-periods of the length
    bool forceFinishFirstTime = false;  // a new task starts out finished
    bool autoStart = false;             // a task runs as soon as it is (re)initialised
    bool isFinishWhenNewDay = false;    // ends at the next local midnight instead
    bool onlyOnline = false;            // time between two runs of the game is not counted

    // Built by Init from strPeriod.
    double totalPeriodSeconds = 0;
    double onePeriodSeconds = 0;

    // Reads strPeriod. A period without exactly four parts, a negative length or fewer than one
    // sub-period is logged and read as the nearest sound value (no length, one sub-period); false then.
    bool Init();
};

}  // namespace game
