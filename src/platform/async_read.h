/// One read of a file at an offset, done by a worker thread and polled for by the thread that asked,
/// which never waits for it unless it chooses to (`Wait`): for data that must arrive without blocking
/// a frame, a voice line and its lip track for instance.
///
/// All reads share one worker thread and run in the order they were started. The file must stay open
/// until the read is no longer pending. A read at the file's end is short, not failed. The destructor
/// and a new `Start` wait for a pending read first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/file.h"
#include "platform/os_error.h"

namespace platform {

class AsyncRead {
public:
    enum class Status { Idle, Pending, Done, Failed };

    AsyncRead() = default;
    ~AsyncRead();
    AsyncRead(const AsyncRead&) = delete;
    AsyncRead& operator=(const AsyncRead&) = delete;

    /// False, and status `Failed`, when the worker thread cannot be started.
    bool Start(const File& file, std::int64_t offset, std::size_t size);
    /// Never blocks.
    Status Poll() const;
    /// Blocks until the read has ended; `Idle` without one.
    Status Wait();
    /// The bytes read once done: as many as asked, fewer at the file's end.
    std::span<const std::byte> Data() const;
    OsError Error() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace platform
