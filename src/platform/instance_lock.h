/// One running instance per user: an advisory lock on a file that the process holds until it ends.
///
/// The lock file lies in the user's runtime directory ("XDG_RUNTIME_DIR") when there is one, else in
/// the temporary folder under a name that carries the user id. The lock belongs to the open file, so it
/// is released by the system however the process ends, and a second acquisition in the same process
/// finds it held as well. Nothing here reports; a lock that cannot be taken for any reason other than
/// another holder is answered as unavailable, so that the caller can start without it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class InstanceLockResult {
    Acquired,       // held by this process from now on
    HeldElsewhere,  // another holder has it
    Unavailable,    // the lock file could not be opened or locked
};

/// The lock file's path for the name: "<runtime dir>/<name>.lock", else "<temp dir>/<name>-<uid>.lock".
std::string InstanceLockPath(std::string_view name);
/// Opens the lock file (creating it) and takes its lock without waiting; on success the file stays open
/// for the rest of the process and is not inherited by programs the process starts.
InstanceLockResult AcquireInstanceLock(std::string_view name);

}  // namespace platform
