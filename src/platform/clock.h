/// Time as the operating system gives it: a millisecond tick count for measuring real time, the
/// calendar time in UTC and in the system's local time zone, a steady clock for intervals and sleeping. The tick count
/// and the calendar can be replaced by a test, process-wide, and put back; the steady clock and sleeping cannot.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

/// A calendar instant in UTC, cut to milliseconds.
struct CalendarTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 0;  // 0 is Sunday
};

/// Milliseconds since an arbitrary start, wrapping modulo 2^32.
std::uint32_t TickCount();
/// The current calendar time in UTC.
CalendarTime CalendarNow();
/// The calendar time of a count of milliseconds since 1970-01-01 UTC.
CalendarTime CalendarFromUnixMs(std::int64_t ms);
/// Whole seconds since 1970-01-01 UTC now; taken from the replaced calendar when a test has set one.
std::int64_t UnixSecondsNow();
/// The calendar time in the local time zone of seconds since 1970-01-01 UTC (millisecond 0); nothing when
/// the system cannot convert it.
std::optional<CalendarTime> LocalCalendarFromUnixSeconds(std::int64_t seconds);

/// Nanoseconds of a clock that never goes back, from an arbitrary start.
std::int64_t SteadyNanoseconds();
/// Blocks the calling thread for at least that many milliseconds; 0 or less returns at once.
void SleepMilliseconds(std::int64_t ms);

using TickSource = std::uint32_t (*)();
using CalendarSource = CalendarTime (*)();

/// Replaces the sources of `TickCount` and `CalendarNow`; null restores the system's.
void SetTickSource(TickSource source);
void SetCalendarSource(CalendarSource source);

}  // namespace platform
