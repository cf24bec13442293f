#include "platform/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "platform/dir_listing.h"
#include "platform/file_system.h"

namespace platform {
namespace {

constexpr int kNameAttempts = 100;

/// A name part that differs between calls and between processes writing the same target.
std::string UniqueSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x = counter.fetch_add(1) + static_cast<std::uint64_t>(getpid()) * 0x9E3779B97F4A7C15ull +
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // One round of a 64-bit mixer spreads the small differences over every digit.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(x));
    return digits;
}

/// The target as `Begin` is asked for it: case-blind, or with only its directories resolved so.
std::string ResolvedTarget(const std::string& native, TargetName name) {
    if (name == TargetName::CaseBlind) return PathForCreating(native);
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos) return native;
    const auto dir = ResolveCase(std::string_view(native).substr(0, slash + 1));
    return dir.error ? native : dir.value.path + native.substr(slash + 1);
}

/// Waits until the directory that holds `path` has its entries on the disk.
OsError SyncParentDir(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    OsError error;
    while (fsync(fd) != 0) {
        if (errno == EINTR) continue;
        // Some file systems cannot sync a directory at all; their renames are as durable as they get.
        if (errno != EINVAL && errno != EROFS) error = LastError();
        break;
    }
    close(fd);
    return error;
}

}  // namespace

FileReplacement::~FileReplacement() {
    Discard();
}

OsError FileReplacement::Begin(std::string_view target, TargetName name) {
    Discard();
    const std::string native = NativePath(target);
    if (native.empty() || native.back() == '/') return OsError{kMissingFile};
    std::string resolved = ResolvedTarget(native, name);
    struct stat st {};
    if (stat(resolved.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return OsError{EISDIR};
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string temp = resolved + "~" + UniqueSuffix() + ".tmp";
        const OsError error = m_content.Open(temp, OpenMode::Read | OpenMode::Write | OpenMode::CreateNew);
        if (!error) {
            // Held until the file is closed, so that a clean-up can tell a live replacement from one
            // that its process left behind.
            m_content.TryLockExclusive();
            m_target = std::move(resolved);
            m_temp = std::move(temp);
            return {};
        }
        if (error.code != EEXIST) return error;
    }
    return OsError{EEXIST};
}

OsError FileReplacement::Commit() {
    if (!IsActive()) return OsError{EBADF};
    OsError error = m_content.IsOpen() ? m_content.Sync() : OsError{EBADF};
    const OsError closeError = m_content.Close();
    if (!error) error = closeError;
    bool renamed = false;
    if (!error) {
        renamed = std::rename(m_temp.c_str(), m_target.c_str()) == 0;
        if (!renamed) error = LastError();
    }
    if (renamed)
        error = SyncParentDir(m_target);
    else
        unlink(m_temp.c_str());
    m_target.clear();
    m_temp.clear();
    return error;
}

void FileReplacement::Discard() {
    if (!IsActive()) return;
    m_content.Close();
    unlink(m_temp.c_str());
    m_target.clear();
    m_temp.clear();
}

namespace {

/// "<target>~<8 hex digits>.tmp": the target, or empty for another name.
std::string_view TargetOfTemporary(std::string_view name) {
    constexpr std::string_view kTail = ".tmp";
    constexpr std::size_t kSuffix = 1 + 8 + kTail.size();
    if (name.size() <= kSuffix || name.substr(name.size() - kTail.size()) != kTail) return {};
    const std::size_t tilde = name.size() - kSuffix;
    if (name[tilde] != '~') return {};
    for (std::size_t i = tilde + 1; i < tilde + 9; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
    }
    return name.substr(0, tilde);
}

}  // namespace

int RemoveAbandonedReplacements(std::string_view dir, bool (*isTarget)(std::string_view name)) {
    const auto files = ListFiles(dir);
    if (files.error) return 0;
    std::string folder = NativePath(dir);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    int removed = 0;
    for (const std::string& name : files.value) {
        const std::string_view target = TargetOfTemporary(name);
        if (target.empty() || (isTarget != nullptr && !isTarget(target))) continue;
        const std::string path = folder + name;
        File file;
        if (file.Open(path, OpenMode::Read)) continue;
        // A live replacement holds the lock; one whose process ended holds nothing.
        if (file.TryLockExclusive()) continue;
        if (unlink(path.c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace platform
