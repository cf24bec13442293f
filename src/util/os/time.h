/// Wall-clock time in UTC, time stamps, a stopwatch and sleeping.
///
/// The wall clock is the platform's calendar source, so a test that replaces that source
/// (platform/clock.h) also fixes every time stamp. The stopwatch runs on a steady clock.
#pragma once

#include <cstdint>

#include "util/base/str.h"

struct v3d_UtilSystemTime {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int nanoseconds = 0;  // whole milliseconds times 1,000,000
};

/// Now, in Coordinated Universal Time.
v3d_UtilSystemTime v3d_UtilGetSystemTime();

/// Year (4 digits), month, day, hour, minute, second (2 digits each) with the given separators
/// between them; a separator of 0 is left out. With fraction digits above 0 the fraction separator
/// ("." when it is 0) and that many digits of the nanoseconds follow, at most 9.
v3d_CUtilStr v3d_UtilTimeStampText(char dateSep, char dateTimeSep, char timeSep, char fractionSep, int fractionDigits);
/// Now as in 2006-04-18T17:05:09,250.
v3d_CUtilStr v3d_UtilTimeStampIso();
/// The same forms for a given time.
v3d_CUtilStr v3d_UtilFormatTimeStamp(const v3d_UtilSystemTime& time, char dateSep, char dateTimeSep, char timeSep,
                                     char fractionSep, int fractionDigits);

/// A stopwatch that measures from its last reading.
class v3d_CUtilHiResTimer {
public:
    v3d_CUtilHiResTimer() { Restart(); }

    void Restart();
    /// Seconds since construction, `Restart` or the previous call (never negative); restarts.
    float GetElapsed();

private:
    std::int64_t m_start = 0;
};

/// Sleeps for the seconds times 1000, cut to whole milliseconds; nothing for 0, less or not a number.
void v3d_UtilSleep(float seconds);
