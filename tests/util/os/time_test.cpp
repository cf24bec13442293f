#include "util/os/time.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "platform/clock.h"

namespace {

platform::CalendarTime FixedInstant() {
    return platform::CalendarTime{2006, 4, 18, 17, 5, 9, 250, 2};
}

/// Fixes the calendar for one test and gives the system's back.
class FixedCalendar {
public:
    FixedCalendar() { platform::SetCalendarSource(FixedInstant); }
    ~FixedCalendar() { platform::SetCalendarSource(nullptr); }
};

double SecondsOf(void (*action)()) {
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(TimeTest, SystemTimeIsTheCalendarWithNanoseconds) {
    FixedCalendar fixed;
    const v3d_UtilSystemTime t = v3d_UtilGetSystemTime();
    EXPECT_EQ(t.year, 2006);
    EXPECT_EQ(t.month, 4);
    EXPECT_EQ(t.day, 18);
    EXPECT_EQ(t.hour, 17);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 9);
    EXPECT_EQ(t.nanoseconds, 250'000'000);
}

TEST(TimeTest, TimeStampsFollowTheirSeparatorsAndDigits) {
    FixedCalendar fixed;
    EXPECT_EQ(v3d_UtilTimeStampIso(), "2006-04-18T17:05:09,250");
    const struct {
        char dateSep, dateTimeSep, timeSep, fractionSep;
        int digits;
        const char* text;
    } cases[] = {
        {0, 'T', 0, ',', 0, "20060418T170509"},
        {0, 0, 0, 0, 0, "20060418170509"},
        {'/', ' ', '.', 0, 2, "2006/04/18 17.05.09.25"},
        {'-', 'T', ':', ',', 9, "2006-04-18T17:05:09,250000000"},
        {'-', 'T', ':', ',', 12, "2006-04-18T17:05:09,250000000"},
        {'-', 'T', ':', ',', -1, "2006-04-18T17:05:09"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(v3d_UtilTimeStampText(c.dateSep, c.dateTimeSep, c.timeSep, c.fractionSep, c.digits), c.text)
            << c.text;
    }
    const v3d_UtilSystemTime early{33, 1, 2, 3, 4, 5, 6'000'000};
    EXPECT_EQ(v3d_UtilFormatTimeStamp(early, '-', 'T', ':', ',', 3), "0033-01-02T03:04:05,006");
}

TEST(TimeTest, RealTimeIsUtc) {
    auto utcMinute = [] {
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        return utc.tm_hour * 60 + utc.tm_min;
    };
    const int before = utcMinute();
    const auto t = v3d_UtilGetSystemTime();
    const int after = utcMinute();
    const int minute = t.hour * 60 + t.minute;
    EXPECT_TRUE(minute == before || minute == after) << minute;
}

TEST(TimeTest, TimerMeasuresSinceItsLastReading) {
    v3d_CUtilHiResTimer timer;
    platform::SleepMilliseconds(30);
    const float first = timer.GetElapsed();
    const float second = timer.GetElapsed();
    EXPECT_GE(first, 0.03f);
    EXPECT_LT(first, 2.0f);
    EXPECT_GE(second, 0.0f);
    EXPECT_LT(second, 0.01f);
    platform::SleepMilliseconds(20);
    timer.Restart();
    EXPECT_LT(timer.GetElapsed(), 0.01f);
}

TEST(TimeTest, SleepCutsToWholeMilliseconds) {
    EXPECT_GE(SecondsOf([] { v3d_UtilSleep(0.0305f); }), 0.030);
    // Twenty sleeps that each round up to a millisecond would take at least 20 ms together.
    const double cut = SecondsOf([] {
        for (int i = 0; i < 20; ++i) {
            v3d_UtilSleep(0.0009f);
            v3d_UtilSleep(-3.0f);
            v3d_UtilSleep(std::numeric_limits<float>::quiet_NaN());
        }
    });
    EXPECT_LT(cut, 0.015);
}
