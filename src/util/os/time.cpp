#include "util/os/time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/clock.h"

namespace {

constexpr int kFractionDigitsMax = 9;
constexpr int kNanosecondsPerMillisecond = 1'000'000;

void AppendNumber(std::string& out, int value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", digits, value);
    out += text;
}

void AppendSep(std::string& out, char sep) {
    if (sep != 0) out += sep;
}

}  // namespace

v3d_UtilSystemTime v3d_UtilGetSystemTime() {
    const platform::CalendarTime now = platform::CalendarNow();
    return {
        now.year, now.month, now.day, now.hour, now.minute, now.second, now.millisecond * kNanosecondsPerMillisecond};
}

v3d_CUtilStr v3d_UtilFormatTimeStamp(const v3d_UtilSystemTime& time, char dateSep, char dateTimeSep, char timeSep,
                                     char fractionSep, int fractionDigits) {
    std::string out;
    AppendNumber(out, time.year, 4);
    AppendSep(out, dateSep);
    AppendNumber(out, time.month, 2);
    AppendSep(out, dateSep);
    AppendNumber(out, time.day, 2);
    AppendSep(out, dateTimeSep);
    AppendNumber(out, time.hour, 2);
    AppendSep(out, timeSep);
    AppendNumber(out, time.minute, 2);
    AppendSep(out, timeSep);
    AppendNumber(out, time.second, 2);
    if (fractionDigits > 0) {
        out += fractionSep > 0 ? fractionSep : '.';
        std::string nanos;
        AppendNumber(nanos, time.nanoseconds, kFractionDigitsMax);
        out.append(nanos, 0, static_cast<std::size_t>(std::min(fractionDigits, kFractionDigitsMax)));
    }
    return v3d_CUtilStr(std::string_view(out));
}

v3d_CUtilStr v3d_UtilTimeStampText(char dateSep, char dateTimeSep, char timeSep, char fractionSep, int fractionDigits) {
    return v3d_UtilFormatTimeStamp(v3d_UtilGetSystemTime(), dateSep, dateTimeSep, timeSep, fractionSep, fractionDigits);
}

v3d_CUtilStr v3d_UtilTimeStampIso() {
    return v3d_UtilTimeStampText('-', 'T', ':', ',', 3);
}

void v3d_CUtilHiResTimer::Restart() {
    m_start = platform::SteadyNanoseconds();
}

float v3d_CUtilHiResTimer::GetElapsed() {
    const std::int64_t now = platform::SteadyNanoseconds();
    const std::int64_t elapsed = now - m_start;
    m_start = now;
    return elapsed > 0 ? static_cast<float>(static_cast<double>(elapsed) * 1e-9) : 0.0f;
}

void v3d_UtilSleep(float seconds) {
    const float ms = seconds * 1000.0f;
    // Beyond this a sleep is for ever in practice, and the conversion to an integer would overflow.
    constexpr float kLongest = 9.0e15f;
    if (!(ms >= 1.0f)) return;
    platform::SleepMilliseconds(static_cast<std::int64_t>(std::min(ms, kLongest)));
}
