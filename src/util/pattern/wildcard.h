/// Matching a text against a wildcard pattern: glob expressions joined by boolean operators, as
/// configuration names sets of devices, actors, commands or capabilities.
///
/// A glob is a run of "*" (any code points), "?" (one code point), "[set]" or "[^set]" (one code point
/// in, or not in, a list of code points and ranges "a-z"), a backslash that takes the next code point
/// literally, and literal code points (case-sensitive); it must match the whole text. Globs combine
/// with "!" (not), "&" (and, binding tighter), a vertical bar (or) and parentheses. Pattern and text
/// are UTF-8; the pattern ends at its length or at a NUL byte.
///
/// The whole pattern is always read, so every syntax error is found: a "]" outside a set, a set
/// without its "]", a range without its upper bound, a backslash at the end, a "(" without its ")",
/// and text left over. Each is reported as an error to the handler (thrown without one); after a
/// missing ")" reading goes on as if it were there, any other error makes the match false.
#pragma once

#include <string_view>

#include "util/base/str.h"

class v3d_CUtilMsgHandler;

bool v3d_UtilWildcardMatch(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, std::string_view pattern,
                           std::string_view text);
/// A negative length means up to the NUL.
bool v3d_UtilWildcardMatch(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, const char* pattern,
                           int patternLength, const char* text, int textLength);
