/*
 * Reads the system's clocks and converts between Unix time and calendar fields. Two process-wide
 * function pointers stand in front of the tick count and the UTC calendar; while one is null, the
 * system clock answers.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

TickSource g_tickSource = nullptr;
CalendarSource g_calendarSource = nullptr;

}  // namespace

std::uint32_t TickCount() {
    if (g_tickSource != nullptr) return g_tickSource();
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, which makes the count wrap after about 49.7 days; unsigned
    // subtraction of two counts still gives the right interval across one wrap.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

CalendarTime CalendarFromUnixMs(std::int64_t ms) {
    std::int64_t seconds = ms / 1000;
    std::int64_t rest = ms % 1000;
    // Division rounds towards zero, so times before 1970 are moved down to the second below: -1 ms
    // becomes second -1 and 999 ms, that is 23:59:59.999 on 1969-12-31.
    if (rest < 0) {
        rest += 1000;
        seconds -= 1;
    }
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&whole, &parts);
    return CalendarTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,          parts.tm_hour,
                        parts.tm_min,         parts.tm_sec,     static_cast<int>(rest), parts.tm_wday};
}

CalendarTime CalendarNow() {
    if (g_calendarSource != nullptr) return g_calendarSource();
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return CalendarFromUnixMs(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::int64_t UnixSecondsNow() {
    if (g_calendarSource == nullptr) {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::seconds>(since).count();
    }
    // The replaced calendar is in UTC, hence timegm and not mktime. Its milliseconds are dropped
    // and its weekday is not used: 1970-01-02 00:00:00 gives 86400.
    const CalendarTime t = g_calendarSource();
    std::tm parts{};
    parts.tm_year = t.year - 1900;
    parts.tm_mon = t.month - 1;
    parts.tm_mday = t.day;
    parts.tm_hour = t.hour;
    parts.tm_min = t.minute;
    parts.tm_sec = t.second;
    return static_cast<std::int64_t>(timegm(&parts));
}

std::optional<CalendarTime> LocalCalendarFromUnixSeconds(std::int64_t seconds) {
    const auto whole = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // The conversion fails when the year does not fit the int of its field.
    if (localtime_r(&whole, &parts) == nullptr) return std::nullopt;
    return CalendarTime{
        parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, 0,
        parts.tm_wday};
}

std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SleepMilliseconds(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetTickSource(TickSource source) {
    g_tickSource = source;
}
void SetCalendarSource(CalendarSource source) {
    g_calendarSource = source;
}

}  // namespace platform
