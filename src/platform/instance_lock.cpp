/*
 * Builds a per-user lock file path and tries `flock` on it without waiting, sorting the outcome
 * into three answers. The open descriptor is the lock: a failed attempt closes it, while a
 * successful one leaves it open, since closing it would release the lock.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

std::string InstanceLockPath(std::string_view name) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime != 0) return std::string(runtime) + "/" + std::string(name) + ".lock";
    std::error_code ignored;
    std::string temp = std::filesystem::temp_directory_path(ignored).string();
    if (temp.empty()) temp = "/tmp";
    // Users share the temporary folder, so the id keeps their locks apart: name "game" and user
    // 1000 give "/tmp/game-1000.lock".
    return temp + "/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
}

InstanceLockResult AcquireInstanceLock(std::string_view name) {
    const std::string path = InstanceLockPath(name);
    // In a shared temporary folder another user may have planted a link under our name.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceLockResult::Unavailable;
    int rc = 0;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return InstanceLockResult::Acquired;
    // Read before `close`, which may overwrite `errno`.
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? InstanceLockResult::HeldElsewhere : InstanceLockResult::Unavailable;
}

}  // namespace platform
