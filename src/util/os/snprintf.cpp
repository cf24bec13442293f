#include "util/os/snprintf.h"

#include <cstdarg>
#include <cstdio>

int v3d_UtilSnprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (length < 0 || static_cast<std::size_t>(length) >= size) return -1;
    return length;
}
