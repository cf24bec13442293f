/// Bounded formatted printing that tells when the text did not fit.
#pragma once

#include <cstddef>

/// The C library's formatted print into a buffer of size bytes, always zero-terminated when size is
/// above 0. Answers the length written, or -1 when the whole text did not fit (the buffer then holds
/// its beginning) or the format failed.
int v3d_UtilSnprintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
