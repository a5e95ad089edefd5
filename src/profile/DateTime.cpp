/*
 * Converts between civil dates, system clock instants and a single tick count. Both directions go
 * through a day number: DaysFromCivil and CivilFromDays count from 1970, and kEpochDays shifts
 * that to the year 1 origin of the ticks. Results computed here pass through Clamp, which holds
 * them inside the supported range.
 */
#include "profile/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace game {

namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = 719'162;

// Days since 1970-01-01 of a civil date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    // For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, so the result is
    // 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year;
    int month;
    int day;
};

Civil CivilFromDays(int64_t z) {
    z += 719468;
    // Plain division rounds toward zero, so negative day numbers are shifted first to land in the
    // right 400-year era of 146097 days.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the shift to a March start: day 0 gives yoe 369, era 4 and month 1, hence 369 + 1600
    // + 1 = 1970.
    return {yoe + era * 400 + (m <= 2), m, d};
}

int64_t Clamp(long double ticks) {
    if (!(ticks > 0)) return 0;  // also NaN
    if (ticks > static_cast<long double>(DateTime::MaxTicks)) return DateTime::MaxTicks;
    return static_cast<int64_t>(ticks);
}

Civil CivilOf(int64_t ticks) {
    return CivilFromDays(ticks / DateTime::TicksPerDay - kEpochDays);
}

}  // namespace

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    long double days = static_cast<long double>(DaysFromCivil(year, month, day) + kEpochDays);
    // The parts are simply added up, so second 60 at 23:59 gives midnight of the next day.
    long double secs = days * 86400.0L + hour * 3600.0L + minute * 60.0L + second;
    return {Clamp(secs * TicksPerSecond)};
}

DateTime DateTime::FromLocal(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    auto since = instant.time_since_epoch();
    // floor and not a plain cast: half a second before 1970 becomes second -1 plus 0.5, which
    // keeps the fraction from being negative.
    auto whole = floor<seconds>(since);
    int64_t sub = duration_cast<duration<int64_t, std::ratio<1, TicksPerSecond>>>(since - whole).count();
    std::time_t t = static_cast<std::time_t>(whole.count());
    std::tm local{};
    if (!localtime_r(&t, &local)) return {};
    DateTime d = FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec);
    // A reading held at either end of the range gets no fraction added, so it stays exactly at
    // that end.
    if (d.ticks > 0 && d.ticks < MaxTicks) d.ticks = std::min(MaxTicks, d.ticks + sub);
    return d;
}

int DateTime::Year() const {
    return static_cast<int>(CivilOf(ticks).year);
}

int DateTime::Month() const {
    return CivilOf(ticks).month;
}

int DateTime::Day() const {
    return CivilOf(ticks).day;
}

int DateTime::DayOfYear() const {
    Civil c = CivilOf(ticks);
    return static_cast<int>(DayNumber() - (DaysFromCivil(c.year, 1, 1) + kEpochDays)) + 1;
}

int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((DayNumber() + 1) % 7);
}

double DateTime::SecondsOfDay() const {
    return static_cast<double>(ticks % TicksPerDay) / TicksPerSecond;
}

DateTime DateTime::AddSeconds(double seconds) const {
    if (std::isnan(seconds)) return *this;
    // The sum is formed in floating point, so a huge step is clamped instead of overflowing the
    // integer.
    return {Clamp(static_cast<long double>(ticks) + static_cast<long double>(seconds) * TicksPerSecond)};
}

double DateTime::SecondsBetween(DateTime earlier, DateTime later) {
    // Negative when the arguments are in reverse order. Two values inside the range cannot
    // overflow the subtraction.
    return static_cast<double>(later.ticks - earlier.ticks) / TicksPerSecond;
}

std::string DateTime::ToString() const {
    Civil c = CivilOf(ticks);
    int64_t s = (ticks % TicksPerDay) / TicksPerSecond;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02lld:%02lld:%02lld", static_cast<long long>(c.year), c.month,
                  c.day, static_cast<long long>(s / 3600), static_cast<long long>(s / 60 % 60),
                  static_cast<long long>(s % 60));
    return buf;
}

}  // namespace game
