/*
 * Turns the period text of a schedule into a length in seconds and the length of one sub-period.
 * Init splits the text at its colons, reads each part with ReadPart and sums them up. Both lengths
 * stay 0 until Init has run, so it has to come before anything reads them.
 */
#include "profile/ScheduleData.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "platform/Log.h"

namespace game {

namespace {

// A whole number, blanks around it allowed; anything else counts as 0.
int64_t ReadPart(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so "+5" needs this to read as 5.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The end test turns "5x" into 0 rather than 5; a number beyond int32, such as 3000000000,
    // sets ec and also gives 0.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return 0;
    return v;
}

}  // namespace

bool ScheduleData::Init() {
    bool sound = true;
    std::vector<std::string_view> parts;
    std::string_view rest = strPeriod;
    for (size_t at; (at = rest.find(':')) != std::string_view::npos; rest.remove_prefix(at + 1))
        parts.push_back(rest.substr(0, at));
    parts.push_back(rest);
    totalPeriodSeconds = 0;
    if (parts.size() != 4) {
        engine::Log::Error("Schedule ", static_cast<int32_t>(id), ": the period \"", strPeriod,
                           "\" needs days:hours:minutes:seconds; it has no length");
        sound = false;
    } else {
        // "0:0:5:0" gives 5 * 60 = 300. Only the sum is tested for its sign, so "0:1:-30:0" passes
        // as 1800.
        totalPeriodSeconds = static_cast<double>(ReadPart(parts[0])) * 86400 +
                             static_cast<double>(ReadPart(parts[1])) * 3600 +
                             static_cast<double>(ReadPart(parts[2])) * 60 + static_cast<double>(ReadPart(parts[3]));
        if (totalPeriodSeconds < 0) {
            engine::Log::Error("Schedule ", static_cast<int32_t>(id), ": the period \"", strPeriod,
                               "\" is negative; it has no length");
            totalPeriodSeconds = 0;
            sound = false;
        }
    }
    if (timeUpCount < 1) {
        engine::Log::Error("Schedule ", static_cast<int32_t>(id), ": timeUpCount ", timeUpCount,
                           " is below 1; now 1");
        timeUpCount = 1;
        sound = false;
    }
    // timeUpCount is at least 1 by now, so the division is sound: 300 seconds in 3 sub-periods
    // make 100 each.
    onePeriodSeconds = totalPeriodSeconds / timeUpCount;
    return sound;
}

}  // namespace game
