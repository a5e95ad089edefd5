// The daily schedules on a clock the test sets: countdowns by the wall clock of a real time zone
// (Europe/Berlin, with its daylight-saving changes), midnight ends, online-only tasks, the
// background, a clock set back, stored files with impossible times, and the countdown texts.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "DataFolderFixture.h"
#include "platform/AppEvents.h"
#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/TimeSchedule.h"

namespace {

namespace fs = std::filesystem;
using namespace game;
using Instant = std::chrono::system_clock::time_point;

// The instant of a UTC reading.
Instant Utc(int y, int mo, int d, int h, int mi, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

// The instant of an unambiguous local reading in the test's zone.
Instant Local(int y, int mo, int d, int h, int mi, int s = 0) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

constexpr auto kMinute = std::chrono::minutes(1);

class TimeScheduleTest : public profiletest::DataFolderTest {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        DataFolderTest::SetUp();
        if (const char* tz = std::getenv("TZ")) oldTz_ = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        now = Local(2026, 6, 10, 10, 0);
    }
    void TearDown() override {
        if (oldTz_)
            setenv("TZ", oldTz_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        DataFolderTest::TearDown();
        engine::Log::SetStderr(true);
    }

    // A schedule (the game's authored ones unless given) on the test's clock, started as at launch.
    void Launch(TimeSchedule& s, std::vector<ScheduleData> datas = TimeSchedule::AuthoredScheduleDatas()) {
        s.scheduleDatas = std::move(datas);
        s.SetClock([this] { return now; });
        s.Init();
    }
    static ScheduleData FiveMinutes(bool onlyOnline = false) {
        ScheduleData d;
        d.id = ScheduleID::AdsWatchDelay;
        d.strPeriod = "0:0:5:0";
        d.onlyOnline = onlyOnline;
        return d;
    }
    static ScheduleData UntilMidnight() {
        ScheduleData d;
        d.id = ScheduleID::AdsWatchToday;
        d.strPeriod = "1:0:0:0";
        d.autoStart = true;
        d.isFinishWhenNewDay = true;
        return d;
    }

    Instant now;
    std::optional<std::string> oldTz_;
};

TEST(TimeScheduleText, CountdownTextsMatchTheWorkedExamples) {
    struct Case {
        double seconds;
        const char* text;
        const char* text1;
    } cases[] = {
        {90061, "1 days 1 hours", "1 days 1 hours"},
        {3600, "01:00:00", "01:00:00"},
        {3909, "01:05:09", "01:05:09"},
        {59, "59s", "00:00:59"},
        {45, "45s", "00:00:45"},
        {61, "1m 1s", "00:01:01"},
        {125, "2m 5s", "00:02:05"},
        {120, "2m 0s", "00:02:00"},
        {59.9, "59s", "00:00:59"},  // whole seconds, never rounded up
        {0, "0s", "00:00:00"},
        {-5, "0s", "00:00:00"},
        {86400 * 3 + 7200 + 59, "3 days 2 hours", "3 days 2 hours"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeSchedule::GetStringTime(c.seconds), c.text) << c.seconds;
        EXPECT_EQ(TimeSchedule::GetStringTime1(c.seconds), c.text1) << c.seconds;
    }
}

TEST(TimeScheduleText, PeriodsReadFourPartsAndRefuseTheRest) {
    engine::Log::SetStderr(false);
    struct Case {
        const char* period;
        int32_t timeUpCount;
        bool sound;
        double total, one;
    } cases[] = {
        {"0:0:5:0", 1, true, 300, 300},
        {"1:2:3:4", 2, true, 93784, 46892},
        {"0:x:1:", 1, true, 60, 60},  // unreadable parts count as 0
        {"0:0:5", 1, false, 0, 0},
        {"0:0:0:5:0", 1, false, 0, 0},
        {"-1:0:0:0", 1, false, 0, 0},
        {"0:0:1:0", 0, false, 60, 60},  // at least one sub-period
    };
    for (const Case& c : cases) {
        ScheduleData d;
        d.strPeriod = c.period;
        d.timeUpCount = c.timeUpCount;
        EXPECT_EQ(d.Init(), c.sound) << c.period;
        EXPECT_EQ(d.totalPeriodSeconds, c.total) << c.period;
        EXPECT_EQ(d.onePeriodSeconds, c.one) << c.period;
    }
    engine::Log::SetStderr(true);
}

TEST_F(TimeScheduleTest, AFiveMinuteWaitRunsOnTheWallClockAndAcrossARestart) {
    TimeSchedule s;
    Launch(s, {FiveMinutes()});
    ScheduleTask* wait = s.GetScheduleTask(ScheduleID::AdsWatchDelay);
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->IsFinished());  // never started
    wait->Start();
    EXPECT_EQ(wait->StartTime().ToString(), "2026-06-10 10:00:00");
    now += 3 * kMinute;
    EXPECT_EQ(TimeSchedule::GetStringTime(wait->remainSeconds()), "2m 0s");
    EXPECT_FALSE(wait->IsFinished());

    // Closed and opened again a minute later: time between runs counts.
    now += kMinute;
    TimeSchedule again;
    Launch(again, {FiveMinutes()});
    ScheduleTask* stored = again.GetScheduleTask(ScheduleID::AdsWatchDelay);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->started);
    EXPECT_DOUBLE_EQ(stored->remainSeconds(), 60);
    now += kMinute;
    EXPECT_TRUE(stored->IsFinished());
    EXPECT_DOUBLE_EQ(stored->runSeconds(), 300);  // capped at the length
    now += 60 * kMinute;
    EXPECT_DOUBLE_EQ(stored->runSeconds(), 300);
    EXPECT_EQ(stored->achievedPeriodCount(), 1);
}

TEST_F(TimeScheduleTest, MidnightEndsTheDayAlsoAcrossTheNewYearAndDaylightSaving) {
    struct Case {
        Instant start;
        Instant beforeMidnight;  // a second before the next local midnight
        const char* remainAtStart;
    } cases[] = {
        {Local(2026, 6, 10, 23, 0), Local(2026, 6, 10, 23, 59, 59), "01:00:00"},
        {Local(2026, 12, 31, 23, 0), Local(2026, 12, 31, 23, 59, 59), "01:00:00"},
        // Started before the clocks go forward or back at night: still midnight, not an hour off.
        {Local(2026, 3, 29, 1, 30), Local(2026, 3, 29, 23, 59, 59), "22:30:00"},
        {Local(2026, 10, 25, 1, 30), Local(2026, 10, 25, 23, 59, 59), "22:30:00"},
    };
    for (const Case& c : cases) {
        now = c.start;
        TimeSchedule s;
        Launch(s, {UntilMidnight()});
        ScheduleTask* day = s.GetScheduleTask(ScheduleID::AdsWatchToday);
        ASSERT_NE(day, nullptr);
        ASSERT_TRUE(day->started);  // autoStart
        SCOPED_TRACE(day->StartTime().ToString());
        EXPECT_EQ(TimeSchedule::GetStringTime(day->remainSeconds()), c.remainAtStart);
        now = c.beforeMidnight;
        EXPECT_EQ(TimeSchedule::GetStringTime(day->remainSeconds()), "1s");
        EXPECT_FALSE(day->IsFinished());
        now += std::chrono::seconds(1);
        EXPECT_TRUE(day->IsFinished());
        EXPECT_EQ(day->remainSeconds(), 0);
        s.Clear();
    }
}

TEST_F(TimeScheduleTest, DaylightSavingMovesTheWallClockButNeverLengthensAWait) {
    // Clocks go forward at 01:00 UTC on 29 March: the hour skipped counts as time gone by.
    now = Utc(2026, 3, 29, 0, 58);  // 01:58 local
    TimeSchedule spring;
    Launch(spring, {FiveMinutes()});
    ScheduleTask* wait = spring.GetScheduleTask(ScheduleID::AdsWatchDelay);
    wait->Start();
    now = Utc(2026, 3, 29, 1, 0);  // 03:00 local
    EXPECT_TRUE(wait->IsFinished());

    // Clocks go back at 01:00 UTC on 25 October: the hour repeated does not add an hour to the
    // wait; it counts from the change, so it is never longer than its five minutes.
    spring.Clear();
    now = Utc(2026, 10, 25, 0, 58);  // 02:58 summer time
    TimeSchedule autumn;
    Launch(autumn, {FiveMinutes()});
    wait = autumn.GetScheduleTask(ScheduleID::AdsWatchDelay);
    wait->Start();
    now = Utc(2026, 10, 25, 1, 0);  // 02:00 winter time
    engine::Log::Capture log;
    EXPECT_DOUBLE_EQ(wait->remainSeconds(), 300);
    EXPECT_TRUE(log.Contains("is before the start (2026-10-25 02:58:00); it counts from now"));
    now += 5 * kMinute;
    EXPECT_TRUE(wait->IsFinished());
}

TEST_F(TimeScheduleTest, AClockSetBackNeitherEndsNorStretchesAWait) {
    TimeSchedule s;
    Launch(s);
    ScheduleTask* wait = s.GetScheduleTask(ScheduleID::AdsWatchDelay);
    ScheduleTask* day = s.GetScheduleTask(ScheduleID::AdsWatchToday);
    wait->Start();
    now += 2 * kMinute;
    EXPECT_DOUBLE_EQ(wait->remainSeconds(), 180);

    // A year back: the wait counts its full length from the new reading, the day ends at the
    // midnight that follows it (not at once, as comparing days of the year alone would say).
    now = Local(2025, 8, 1, 12, 0);
    EXPECT_DOUBLE_EQ(wait->remainSeconds(), 300);
    EXPECT_FALSE(day->IsFinished());
    EXPECT_EQ(TimeSchedule::GetStringTime(day->remainSeconds()), "12:00:00");
    now += 5 * kMinute;
    EXPECT_TRUE(wait->IsFinished());

    // The moved starts were saved: a restart keeps them.
    TimeSchedule again;
    Launch(again);
    EXPECT_EQ(again.GetScheduleTask(ScheduleID::AdsWatchToday)->StartTime().ToString(), "2025-08-01 12:00:00");
}

TEST_F(TimeScheduleTest, BackgroundTimeIsNotCountedButMidnightStillComes) {
    TimeSchedule s;
    Launch(s);
    int resets = 0;
    s.OnResetStartTime.AddListener(this, "count", [&] { ++resets; });
    ScheduleTask* wait = s.GetScheduleTask(ScheduleID::AdsWatchDelay);
    ScheduleTask* day = s.GetScheduleTask(ScheduleID::AdsWatchToday);
    wait->Start();
    now += kMinute;

    // A return without a departure (the first focus notice of a launch) changes nothing.
    s.OnAppPaused(false);
    EXPECT_DOUBLE_EQ(wait->remainSeconds(), 240);
    EXPECT_EQ(resets, 0);

    s.OnAppPaused(true);
    now += 10 * kMinute;
    s.OnAppPaused(true);  // a second departure notice keeps the first one's run time
    s.OnAppPaused(false);
    EXPECT_EQ(resets, 1);
    EXPECT_DOUBLE_EQ(wait->remainSeconds(), 240);
    EXPECT_FALSE(day->IsFinished());

    // In the background over midnight (the window minimised): the day's allowance has ended when
    // the player is back.
    engine::AppEvents::SetPaused(true);
    now = Local(2026, 6, 11, 9, 0);
    engine::AppEvents::SetPaused(false);
    EXPECT_TRUE(day->IsFinished());
    EXPECT_DOUBLE_EQ(wait->remainSeconds(), 240);

    // While the cheat is on, the background is ignored.
    TimeSchedule::cheatTime = true;
    s.OnAppPaused(true);
    now += 2 * kMinute;
    s.OnAppPaused(false);
    TimeSchedule::cheatTime = false;
    EXPECT_DOUBLE_EQ(wait->remainSeconds(), 120);
    EXPECT_EQ(resets, 2);
}

TEST_F(TimeScheduleTest, AnOnlineOnlyTaskResumesWhereItWasWhenTheGameClosed) {
    TimeSchedule s;
    Launch(s, {FiveMinutes(true)});
    EXPECT_EQ(s.onlyOnlineTasks, std::vector<ScheduleID>{ScheduleID::AdsWatchDelay});
    s.GetScheduleTask(ScheduleID::AdsWatchDelay)->Start();
    now += kMinute;
    s.OnAppPaused(true);  // the game goes away with 60 seconds run

    for (auto closed : {std::chrono::hours(3), std::chrono::hours(24 * 40)}) {
        now += closed;
        TimeSchedule again;
        Launch(again, {FiveMinutes(true)});
        ScheduleTask* wait = again.GetScheduleTask(ScheduleID::AdsWatchDelay);
        EXPECT_DOUBLE_EQ(wait->runSeconds(), 60);
        EXPECT_DOUBLE_EQ(wait->remainSeconds(), 240);
    }
}

TEST_F(TimeScheduleTest, NewTasksFollowTheirScheduleAndGoneSchedulesAreDropped) {
    TimeSchedule s;
    Launch(s);
    ASSERT_EQ(s.scheduleTasks.size(), 3u);
    ASSERT_TRUE(fs::exists(dir_ / "TimeSchedulePath"));
    ScheduleTask* daily = s.GetScheduleTask(ScheduleID::DailyReward);
    EXPECT_TRUE(daily->forceFinish());
    EXPECT_TRUE(daily->IsFinished());
    EXPECT_FALSE(daily->started);
    EXPECT_TRUE(s.GetScheduleTask(ScheduleID::AdsWatchToday)->started);
    EXPECT_EQ(TimeSchedule::GetStringTime(s.GetScheduleTask(ScheduleID::AdsWatchToday)->remainSeconds()), "14:00:00");
    daily->Start();
    EXPECT_FALSE(daily->forceFinish());
    EXPECT_FALSE(daily->IsFinished());
    EXPECT_FALSE(s.IsWeekend());  // a Wednesday
    now = Local(2026, 6, 13, 12, 0);
    EXPECT_TRUE(s.IsWeekend());

    // A later version without DailyReward drops its stored task; one with it back makes a new one.
    TimeSchedule without;
    Launch(without, {UntilMidnight(), FiveMinutes()});
    EXPECT_EQ(without.GetScheduleTask(ScheduleID::DailyReward), nullptr);
    TimeSchedule back;
    Launch(back);
    ASSERT_NE(back.GetScheduleTask(ScheduleID::DailyReward), nullptr);
    EXPECT_TRUE(back.GetScheduleTask(ScheduleID::DailyReward)->forceFinish());
}

TEST_F(TimeScheduleTest, StoredImpossibleTimesNeverEndAWait) {
    const int64_t nowTicks = DateTime::FromLocal(now).ticks;
    const int64_t farFuture = DateTime::FromCivil(9000, 1, 1).ticks;
    ScheduleTaskList stored = {
        // Started in a far future: its day and its wait would otherwise never, or wrongly, end.
        {ScheduleID::DailyReward, farFuture, true, 0, 0},
        // Claims more run time than the five-minute wait has.
        {ScheduleID::AdsWatchDelay, nowTicks - 60 * DateTime::TicksPerSecond, true, 0, 1e9},
        // No date at all.
        {ScheduleID::AdsWatchToday, -1, true, 0, -4},
        {ScheduleID::AdsWatchToday, nowTicks, true, 0, 0},
    };
    ASSERT_TRUE(DataPersistent::SaveData(TimeSchedule::Path, stored, true));
    std::vector<ScheduleData> datas = TimeSchedule::AuthoredScheduleDatas();
    datas[2].onlyOnline = true;
    engine::Log::Capture log;
    TimeSchedule s;
    Launch(s, datas);
    EXPECT_TRUE(log.ContainsError("tasks[1].startTime: 9000-01-01 00:00:00 is after now (2026-06-10 10:00:00)"));
    EXPECT_TRUE(log.ContainsError("tasks[3].onlineSeconds: 1000000000.000000 is more than the length 300"));
    EXPECT_TRUE(log.ContainsError("tasks[2].startTime: -1 is no date"));
    EXPECT_TRUE(log.ContainsError("more than one record for 2"));
    ASSERT_EQ(s.scheduleTasks.size(), 3u);
    EXPECT_FALSE(s.GetScheduleTask(ScheduleID::DailyReward)->IsFinished());
    EXPECT_EQ(s.GetScheduleTask(ScheduleID::DailyReward)->StartTime().ToString(), "2026-06-10 10:00:00");
    EXPECT_DOUBLE_EQ(s.GetScheduleTask(ScheduleID::AdsWatchDelay)->remainSeconds(), 300);
    EXPECT_FALSE(s.GetScheduleTask(ScheduleID::AdsWatchToday)->started);

    // What was repaired is what is on disk now.
    std::optional<ScheduleTaskList> saved = DataPersistent::ReadDataExist<ScheduleTaskList>(TimeSchedule::Path, true);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, s.scheduleTasks);

    // A damaged file is kept aside and new tasks are made.
    {
        std::FILE* f = std::fopen((dir_ / "TimeSchedulePath").c_str(), "wb");
        std::fputs("not a record", f);
        std::fclose(f);
    }
    TimeSchedule fresh;
    Launch(fresh);
    EXPECT_EQ(fresh.scheduleTasks.size(), 3u);
    bool aside = false;
    for (const auto& e : fs::directory_iterator(dir_))
        aside = aside || e.path().filename().string().rfind("TimeSchedulePath.corrupt-", 0) == 0;
    EXPECT_TRUE(aside);
}

}  // namespace
