#include "platform/os_error.h"

#include <string.h>
#include <cerrno>

namespace platform {

OsError FromErrno(int errnoValue) {
    if (errnoValue == ENOTDIR) return OsError{kMissingPath};
    return OsError{errnoValue};
}

OsError LastError() {
    // A failed call that left errno at 0 must still read as a failure.
    return errno == 0 ? OsError{EIO} : FromErrno(errno);
}

std::string ErrorText(int code) {
    const int errnoValue = code == kMissingPath ? ENOTDIR : code;
    // The description form is thread-safe and ignores the locale, so log lines read the same everywhere.
    const char* text = errnoValue > 0 ? strerrordesc_np(errnoValue) : nullptr;
    if (text == nullptr) return "Unknown error " + std::to_string(code);
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return line;
}

}  // namespace platform
