#pragma once
// A local date and time as the record files store it: 100 ns ticks since 0001-01-01 00:00 of the
// proleptic Gregorian calendar, in the device's local time (no zone is kept).
//
//     DateTime now = DateTime::FromLocal(std::chrono::system_clock::now());
//     double left = 86400 - now.SecondsOfDay();          // until local midnight
//
// Differences between two values are differences of wall-clock readings: a daylight-saving change
// or a clock set by hand moves them like any other reading. Every value is kept inside the range
// the files allow (0001-01-01 to the end of 9999).

#include <chrono>
#include <compare>
#include <cstdint>
#include <string>

namespace game {

struct DateTime {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999

    int64_t ticks = 0;

    // The given civil date and time; out-of-range results are held at the ends of the range.
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // The local reading of an instant (through the process's time zone).
    static DateTime FromLocal(std::chrono::system_clock::time_point instant);

    int Year() const;
    int Month() const;      // 1..12
    int Day() const;        // 1..31
    int DayOfYear() const;  // 1..366
    int DayOfWeek() const;  // 0 Sunday .. 6 Saturday
    // Days since 0001-01-01: two readings are on the same local day when these are equal.
    int64_t DayNumber() const { return ticks / TicksPerDay; }
    // Seconds since local midnight.
    double SecondsOfDay() const;

    // This reading moved by a number of seconds, held inside the range.
    DateTime AddSeconds(double seconds) const;
    // (later - earlier) in seconds.
    static double SecondsBetween(DateTime earlier, DateTime later);

    // "2026-03-29 01:58:00", for log lines.
    std::string ToString() const;

    auto operator<=>(const DateTime&) const = default;
};

}  // namespace game
