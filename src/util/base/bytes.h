/// Comparing and scanning raw byte ranges, as the readers of stored data do before they know a text.
///
/// Sizes come first, then the bytes; a size below 0 counts as 0, so no call reads outside the range
/// given. Nothing fails or reports.
#pragma once

#include <string_view>

/// Unsigned byte order over the shorter length; equal there, the shorter range is less: -1, 0 or 1.
int v3d_UtilCompareBytes(int lenA, const void* a, int lenB, const void* b) noexcept;
int v3d_UtilCompareBytes(std::string_view a, std::string_view b) noexcept;

/// True when the range holds exactly the text's bytes; a null text is "".
bool v3d_UtilBytesEqualCStr(int len, const void* data, const char* text) noexcept;

/// When the bytes at pos are the text's (a null text is ""), pos moves behind them and the answer is
/// true; otherwise pos stays. A pos outside 0..size matches nothing.
bool v3d_UtilScanBytes(int size, const void* data, int& pos, const char* text) noexcept;
