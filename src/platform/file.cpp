#include "platform/file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>

namespace platform {
namespace {

// One system call moves at most this much, well below what a single call may be asked.
constexpr std::size_t kChunk = std::size_t{1} << 30;

std::atomic<std::uint64_t> positionedReads{0};
std::atomic<std::uint64_t> positionedReadBytes{0};

OsError NotOpen() {
    return OsError{EBADF};
}

int SystemFlags(OpenMode mode) {
    int flags = O_CLOEXEC;
    const bool read = mode & OpenMode::Read;
    const bool write = mode & OpenMode::Write;
    flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    if (mode & OpenMode::CreateNew)
        flags |= O_CREAT | O_EXCL;
    else if (mode & OpenMode::Create)
        flags |= O_CREAT | O_TRUNC;
    return flags;
}

int OpenDescriptor(const std::string& path, int flags) {
    for (;;) {
        const int fd = open(path.c_str(), flags, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

/// Reads what the system's cache already holds of the bytes, without waiting for the disk: the count
/// stops at the first byte that is not there (0 for none, as at the end of the file). Nothing when
/// the system cannot read that way; that refusal read nothing, so it is not counted.
std::optional<std::size_t> ReadCached(int fd, std::int64_t offset, std::span<std::byte> into) {
    iovec piece{into.data(), std::min(into.size(), kChunk)};
    for (;;) {
        const ssize_t got = preadv2(fd, &piece, 1, static_cast<off_t>(offset), RWF_NOWAIT);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno != EAGAIN) return std::nullopt;
        positionedReads.fetch_add(1, std::memory_order_relaxed);
        positionedReadBytes.fetch_add(piece.iov_len, std::memory_order_relaxed);
        return got < 0 ? 0 : static_cast<std::size_t>(got);
    }
}

}  // namespace

File::~File() {
    Close();
}

File::File(File&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_diskPath(std::move(other.m_diskPath)), m_caseMatch(other.m_caseMatch) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_diskPath = std::move(other.m_diskPath);
        m_caseMatch = other.m_caseMatch;
    }
    return *this;
}

OsError File::Open(std::string_view path, OpenMode mode) {
    Close();
    std::string native = NativePath(path);
    if (native.empty() || native.back() == '/') return OsError{kMissingFile};
    const int flags = SystemFlags(mode);
    std::string target;
    CaseMatch match = CaseMatch::Exact;
    int fd = -1;
    if (mode & (OpenMode::Create | OpenMode::CreateNew)) {
        target = PathForCreating(native);
        fd = OpenDescriptor(target, flags);
    } else {
        target = std::move(native);
        fd = OpenDescriptor(target, flags);
        if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
            const OsError exactError = LastError();
            auto resolved = ResolveCase(target);
            if (resolved.error) return exactError;
            match = resolved.value.match;
            if ((mode & OpenMode::ExactCase) && match != CaseMatch::Exact) {
                return OsError{match == CaseMatch::FileDiffers ? kCaseMismatchFile : kCaseMismatchDir};
            }
            target = std::move(resolved.value.path);
            fd = OpenDescriptor(target, flags);
        }
    }
    if (fd < 0) return LastError();
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const OsError error = S_ISDIR(st.st_mode) ? OsError{EISDIR} : LastError();
        close(fd);
        return error;
    }
    m_fd = fd;
    m_diskPath = std::move(target);
    m_caseMatch = match;
    return {};
}

OsResult<std::size_t> File::Read(std::span<std::byte> into) {
    if (!IsOpen()) return {0, NotOpen()};
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = read(m_fd, into.data() + done, std::min(into.size() - done, kChunk));
        if (got < 0) {
            if (errno == EINTR) continue;
            return {done, LastError()};
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return {done, {}};
}

OsResult<std::size_t> File::ReadAt(std::int64_t offset, std::span<std::byte> into) const {
    if (!IsOpen()) return {0, NotOpen()};
    if (offset < 0) return {0, OsError{EINVAL}};
    std::size_t done = 0;
    while (done < into.size()) {
        const std::size_t asked = std::min(into.size() - done, kChunk);
        positionedReads.fetch_add(1, std::memory_order_relaxed);
        positionedReadBytes.fetch_add(asked, std::memory_order_relaxed);
        const ssize_t got =
            pread(m_fd, into.data() + done, asked, static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0) {
            if (errno == EINTR) continue;
            return {done, LastError()};
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return {done, {}};
}

OsResult<std::size_t> File::ReadAt(std::int64_t offset, std::span<std::byte> into, FileRange around) const {
    if (!IsOpen()) return {0, NotOpen()};
    if (offset < 0) return {0, OsError{EINVAL}};
    const std::optional<std::size_t> cached = ReadCached(m_fd, offset, into);
    if (!cached) return ReadAt(offset, into);
    if (*cached == into.size()) return {*cached, {}};
    // A short answer is either the end of the file or bytes still on the disk; the read that follows
    // tells which, and in the second case the range is on its way by then. The hint is only advice:
    // a system that ignores it still delivers the bytes. To the system an empty range is the whole
    // rest of the file, which nobody asked for.
    if (around.size > 0) posix_fadvise(m_fd, around.offset, static_cast<off_t>(around.size), POSIX_FADV_WILLNEED);
    const OsResult<std::size_t> rest = ReadAt(offset + static_cast<std::int64_t>(*cached), into.subspan(*cached));
    return {*cached + rest.value, rest.error};
}

std::uint64_t PositionedReadCount() {
    return positionedReads.load(std::memory_order_relaxed);
}

std::uint64_t PositionedReadBytes() {
    return positionedReadBytes.load(std::memory_order_relaxed);
}

OsResult<std::size_t> File::Write(std::span<const std::byte> from) {
    if (!IsOpen()) return {0, NotOpen()};
    std::size_t done = 0;
    while (done < from.size()) {
        const ssize_t put = write(m_fd, from.data() + done, std::min(from.size() - done, kChunk));
        if (put < 0) {
            if (errno == EINTR) continue;
            return {done, LastError()};
        }
        // A write that accepts nothing would repeat for ever.
        if (put == 0) return {done, OsError{EIO}};
        done += static_cast<std::size_t>(put);
    }
    return {done, {}};
}

OsError File::Seek(std::int64_t position) {
    if (!IsOpen()) return NotOpen();
    return lseek(m_fd, position, SEEK_SET) < 0 ? LastError() : OsError{};
}

OsResult<std::int64_t> File::GetPosition() const {
    if (!IsOpen()) return {0, NotOpen()};
    const off_t position = lseek(m_fd, 0, SEEK_CUR);
    if (position < 0) return {0, LastError()};
    return {position, {}};
}

OsResult<std::int64_t> File::GetSize() const {
    if (!IsOpen()) return {0, NotOpen()};
    struct stat st {};
    if (fstat(m_fd, &st) != 0) return {0, LastError()};
    return {st.st_size, {}};
}

OsError File::Truncate() {
    const auto position = GetPosition();
    if (position.error) return position.error;
    for (;;) {
        if (ftruncate(m_fd, position.value) == 0) return {};
        if (errno != EINTR) return LastError();
    }
}

OsError File::Flush() {
    return IsOpen() ? OsError{} : NotOpen();
}

OsError File::Sync() {
    if (!IsOpen()) return NotOpen();
    for (;;) {
        if (fsync(m_fd) == 0) return {};
        if (errno != EINTR) return LastError();
    }
}

OsError File::TryLockExclusive() {
    if (!IsOpen()) return NotOpen();
    for (;;) {
        if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) return {};
        if (errno != EINTR) return LastError();
    }
}

OsError File::Close() {
    if (!IsOpen()) return {};
    const int fd = std::exchange(m_fd, -1);
    m_diskPath.clear();
    m_caseMatch = CaseMatch::Exact;
    // The descriptor is released even when close reports an interruption, so it is never retried.
    if (close(fd) != 0 && errno != EINTR) return LastError();
    return {};
}

}  // namespace platform
