/*
 * Checks calendar conversion, replaceable time sources, sleeping and local time against known
 * instants. The sources and the time zone are shared by the whole process, so each test that
 * replaces one puts it back for the tests that follow.
 */
#include "platform/clock.h"

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

TEST(ClockTest, CalendarFromUnixMsMatchesKnownInstants) {
    // The last field is the weekday counted from Sunday as 0, so 1970-01-01, a Thursday, gives 4.
    // The instant -1 must round down to 999 ms of the previous second.
    const struct {
        std::int64_t ms;
        platform::CalendarTime t;
    } cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0, 4}},
        {951782400123, {2000, 2, 29, 0, 0, 0, 123, 2}},
        {-1, {1969, 12, 31, 23, 59, 59, 999, 3}},
    };
    for (const auto& c : cases) {
        const auto t = platform::CalendarFromUnixMs(c.ms);
        EXPECT_EQ(t.year, c.t.year) << c.ms;
        EXPECT_EQ(t.month, c.t.month) << c.ms;
        EXPECT_EQ(t.day, c.t.day) << c.ms;
        EXPECT_EQ(t.hour, c.t.hour) << c.ms;
        EXPECT_EQ(t.second, c.t.second) << c.ms;
        EXPECT_EQ(t.millisecond, c.t.millisecond) << c.ms;
        EXPECT_EQ(t.weekday, c.t.weekday) << c.ms;
    }
}

TEST(ClockTest, SourcesCanBeReplacedAndRestored) {
    platform::SetTickSource([] { return 0xFFFFFFF0u; });
    platform::SetCalendarSource([] { return platform::CalendarTime{2001, 2, 3}; });
    EXPECT_EQ(platform::TickCount(), 0xFFFFFFF0u);
    EXPECT_EQ(platform::CalendarNow().year, 2001);
    platform::SetTickSource(nullptr);
    platform::SetCalendarSource(nullptr);
    EXPECT_GE(platform::CalendarNow().year, 2024);
}

TEST(ClockTest, SleepLastsAtLeastTheAskedMillisecondsOnTheSteadyClock) {
    const auto start = platform::SteadyNanoseconds();
    platform::SleepMilliseconds(20);
    const auto slept = platform::SteadyNanoseconds() - start;
    EXPECT_GE(slept, 20'000'000);
    // The upper limit is loose so that a busy machine does not fail the test.
    EXPECT_LT(slept, 2'000'000'000);
    const auto before = platform::SteadyNanoseconds();
    platform::SleepMilliseconds(0);
    platform::SleepMilliseconds(-5);
    EXPECT_LT(platform::SteadyNanoseconds() - before, 50'000'000);
}

TEST(ClockTest, LocalCalendarFollowsTheTimeZoneAndNowFollowsTheReplacedCalendar) {
    const char* saved = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedTz = saved != nullptr ? saved : "";
    // Two hours east of UTC, without summer time.
    setenv("TZ", "EET-2", 1);
    tzset();
    const auto local = platform::LocalCalendarFromUnixSeconds(951782400);  // 2000-02-29 00:00:00 UTC
    // An hour before the epoch is 23:00 UTC in 1969, which is 01:00 on 1 January 1970 in this
    // zone.
    const auto before = platform::LocalCalendarFromUnixSeconds(-3600);
    if (saved != nullptr)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    // The zone is restored before the first assertion, since a failing ASSERT leaves the test at
    // once.
    tzset();
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(local->year, 2000);
    EXPECT_EQ(local->month, 2);
    EXPECT_EQ(local->day, 29);
    EXPECT_EQ(local->hour, 2);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->year, 1970);
    EXPECT_EQ(before->hour, 1);
    EXPECT_FALSE(platform::LocalCalendarFromUnixSeconds(std::numeric_limits<std::int64_t>::max()).has_value());

    platform::SetCalendarSource([] { return platform::CalendarTime{2000, 2, 29, 0, 0, 1}; });
    // The replaced calendar is read as UTC: midnight is 951782400, plus one second.
    EXPECT_EQ(platform::UnixSecondsNow(), 951782401);
    platform::SetCalendarSource(nullptr);
    EXPECT_GT(platform::UnixSecondsNow(), 1700000000);
}
