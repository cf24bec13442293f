/// A part of a shared string named by its byte range, as parsers keep the tokens they found.
/// The text is shared, not copied; the range is not checked until the text is asked for.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "util/base/str.h"

struct v3d_UtilStrRange {
    v3d_CUtilStr str;
    int start = 0;
    int end = 0;
};

/// The bytes from start up to end, clamped to the string as `GetSub` clamps; empty when end is not
/// behind start.
inline v3d_CUtilStr v3d_UtilStrRangeText(const v3d_UtilStrRange& range) {
    const std::int64_t count = std::int64_t{range.end} - range.start;  // cannot overflow in 64 bits
    return range.str.GetSub(range.start, static_cast<int>(std::clamp<std::int64_t>(count, 0, INT_MAX)));
}
