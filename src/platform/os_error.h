/// Error codes of the operating-system layer and their texts.
///
/// Every call of this layer that can fail answers an `OsError`: 0 for success, otherwise a code that
/// the foundation's messages print. Codes are the system's `errno` values, except that a missing file
/// is `kMissingFile` and a missing or non-directory path component is `kMissingPath`, so that callers
/// tell "does not exist" apart from other failures by the two codes. A file is never "in use" here:
/// the system has no mandatory sharing locks, so `kSharingViolation` is never answered.
#pragma once

#include <string>

namespace platform {

/// The file or a directory of its path does not exist.
inline constexpr int kMissingFile = 2;
/// A component of the path is not a directory.
inline constexpr int kMissingPath = 3;
/// Reserved for a file locked by another process; this system never answers it.
inline constexpr int kSharingViolation = 32;
/// With an exact-case open: the file exists, but its name on disk differs in letter case.
inline constexpr int kCaseMismatchFile = 0x20000001;
/// With an exact-case open: a directory of the path exists, but its name on disk differs in letter case.
inline constexpr int kCaseMismatchDir = 0x20000002;

/// An operating-system failure, or success when the code is 0.
struct OsError {
    int code = 0;

    explicit operator bool() const { return code != 0; }
    bool operator==(const OsError&) const = default;
};

/// A value together with the failure that may have prevented it; on failure the value is its default.
template <class T>
struct OsResult {
    T value{};
    OsError error;
};

/// The error of the calling thread's last failed system call, translated as described above.
OsError LastError();
/// The code for an `errno` value.
OsError FromErrno(int errnoValue);

/// The system's description of a code, in English, on one line. Codes of this layer's own (the case
/// mismatches) and unknown codes give "Unknown error N"; the foundation names the case mismatches itself.
std::string ErrorText(int code);

}  // namespace platform
