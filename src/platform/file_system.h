/// Paths and the file system as the engine sees them: a disk that ignores letter case.
///
/// Paths are UTF-8 bytes passed to the system undecoded; a backslash is read as "/". The system's disk
/// tells letter case apart, while the engine's data names files without regard to it, so every function
/// here that looks for an existing file or directory tries the exact path first and then a match that
/// differs only in ASCII letter case, component by component. Where several names on disk match, the
/// one that sorts first byte by byte is taken. Creating functions look up the directories of the path
/// the same way and keep the new name as given, unless a case-blind match for it already exists.
///
/// Nothing here reports; each failure is answered as an `OsError` (see os_error.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os_error.h"

namespace platform {

/// The path with every backslash turned into "/".
std::string NativePath(std::string_view path);

/// How the names on disk compare with those of a path that was found case-blind.
enum class CaseMatch {
    Exact,        // every component as written
    FileDiffers,  // the last component differs in letter case (whatever the directories do)
    DirDiffers,   // only directory components differ
};

struct CaseResolved {
    std::string path;  // the path as it is on disk
    CaseMatch match = CaseMatch::Exact;
};

/// Finds an existing file, directory or link case-blind. "." and ".." are taken as written; every other
/// component, names beginning with "." included, is matched. Fails with `kMissingFile` when nothing
/// matches, or with the system's error when a directory cannot be read.
OsResult<CaseResolved> ResolveCase(std::string_view path);
/// The path to use for creating or replacing: the existing case-blind match when there is one; otherwise
/// the path with its directories resolved case-blind (as written where they cannot be resolved).
std::string PathForCreating(std::string_view path);

/// True for a regular file that this process can open for reading.
bool FileExists(std::string_view path);
/// True for a directory (a link to one counts).
bool DirExists(std::string_view path);

/// Creates one directory. An existing file or directory of that name is the error EEXIST.
OsError CreateDir(std::string_view path);
/// Moves a file. Without `replace`, an existing target is the error EEXIST and stays untouched.
OsError RenameFile(std::string_view from, std::string_view to, bool replace);
/// Removes a file (not a directory).
OsError RemoveFile(std::string_view path);
/// The process's current directory as the system gives it (no trailing "/" except for the root).
OsResult<std::string> CurrentDir();
/// Bytes that an unprivileged process can still write on the file system that holds `path`.
OsResult<std::uint64_t> FreeDiskSpace(std::string_view path);

/// Answers `FreeDiskSpace` in place of the system, for tests of a full disk.
using FreeSpaceSource = OsResult<std::uint64_t> (*)(std::string_view path);
/// Replaces the source of `FreeDiskSpace`; null restores the system's.
void SetFreeSpaceSource(FreeSpaceSource source);

}  // namespace platform
