/// An open file of the operating system, read and written without a buffer of its own.
///
/// A `File` owns its descriptor and closes it when destroyed (ignoring a failing close). Paths follow
/// the rules of file_system.h: backslashes read as "/", and an existing file is found case-blind unless
/// `OpenMode::ExactCase` asks for the letter case to be checked. Transfers are complete: a read is
/// short only at the end of the file, and interrupted or partial system calls are continued. On
/// failure the file stays open; closing it is the caller's decision. Writes go straight to the system,
/// so `Flush` has nothing to do; `Sync` waits until the data is on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/os_error.h"

namespace platform {

enum class OpenMode : unsigned {
    Read = 1u << 0,
    Write = 1u << 1,
    Create = 1u << 2,     // create the file, emptying an existing one
    CreateNew = 1u << 3,  // create the file; an existing one is the error EEXIST
    ExactCase = 1u << 4,  // a case-blind match of an existing file fails with a case-mismatch code
};

constexpr OpenMode operator|(OpenMode a, OpenMode b) {
    return static_cast<OpenMode>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool operator&(OpenMode a, OpenMode b) {
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

/// A run of a file's bytes.
struct FileRange {
    std::int64_t offset = 0;
    std::size_t size = 0;
};

class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    /// Closes an open file first. An empty path, or one that ends in a separator, fails with
    /// `kMissingFile` without asking the system; a directory fails with EISDIR. With `ExactCase`, an
    /// existing file whose name on disk differs in letter case gives `kCaseMismatchFile` or
    /// `kCaseMismatchDir`; creating modes ignore `ExactCase`.
    OsError Open(std::string_view path, OpenMode mode);
    bool IsOpen() const { return m_fd >= 0; }
    /// The path that was opened, as it is on disk.
    const std::string& DiskPath() const { return m_diskPath; }
    /// How the disk's names compared with the path given to `Open`.
    CaseMatch GetCaseMatch() const { return m_caseMatch; }

    /// Reads at the position; the count is what was read, also when an error stopped the transfer.
    OsResult<std::size_t> Read(std::span<std::byte> into);
    /// Reads from a byte offset without moving the position, so that several threads may read one file
    /// at once; otherwise like `Read`. A negative offset is the error EINVAL.
    OsResult<std::size_t> ReadAt(std::int64_t offset, std::span<std::byte> into) const;
    /// The same for a read whose neighbours in `around` are likely to be read soon. When the system's
    /// cache holds the bytes, it costs one system read, as above. When it does not, the system is
    /// first asked to bring in the whole range with one request, and the call then waits only for the
    /// bytes asked: a second system read, after which the neighbours find their bytes in the cache
    /// instead of each waiting for the disk on its own; an empty range brings in nothing more. A
    /// system that cannot tell what its cache holds reads as above, with the same count of reads.
    OsResult<std::size_t> ReadAt(std::int64_t offset, std::span<std::byte> into, FileRange around) const;
    /// Writes at the position; the count is what was written, also when an error stopped the transfer.
    OsResult<std::size_t> Write(std::span<const std::byte> from);
    /// Moves the position to a byte offset from the start; beyond the end is allowed.
    OsError Seek(std::int64_t position);
    OsResult<std::int64_t> GetPosition() const;
    OsResult<std::int64_t> GetSize() const;
    /// Ends the file at the position.
    OsError Truncate();
    OsError Flush();
    OsError Sync();
    /// Takes the advisory exclusive lock of the open file without waiting: EWOULDBLOCK while another open
    /// of the file (in this process or another) holds it. The lock goes when the file is closed or its
    /// process ends.
    OsError TryLockExclusive();
    /// Closes the descriptor; the file is closed afterwards even when the system reports an error.
    OsError Close();

private:
    int m_fd = -1;
    std::string m_diskPath;
    CaseMatch m_caseMatch = CaseMatch::Exact;
};

/// How many system reads `File::ReadAt` has made in this process, on every thread (with those that
/// only asked the cache): the measure of how well a caller gathers its small reads.
std::uint64_t PositionedReadCount();
/// The bytes those reads asked for.
std::uint64_t PositionedReadBytes();

}  // namespace platform
