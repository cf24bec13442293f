/*
 * Hands each read to one process-wide worker and shares a record with it, which holds the bytes,
 * the error and the status. The task fills in the record and sets the status last, so whoever sees
 * the read ended also sees its results.
 */
#include "platform/async_read.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/worker.h"

namespace platform {

struct AsyncRead::Shared {
    std::vector<std::byte> bytes;
    OsError error;
    std::atomic<Status> status{Status::Pending};
    std::mutex mutex;
    std::condition_variable ended;
};

namespace {

Worker& Reader() {
    static Worker worker;
    return worker;
}

}  // namespace

AsyncRead::~AsyncRead() {
    Wait();
}

bool AsyncRead::Start(const File& file, std::int64_t offset, std::size_t size) {
    Wait();
    auto shared = std::make_shared<Shared>();
    shared->bytes.resize(size);
    m_shared = shared;
    // The task's own reference keeps the record alive while it unlocks, even if the waiter has
    // already gone; the file is held by reference only.
    const bool posted = Reader().Post([shared, &file, offset] {
        const OsResult<std::size_t> read = file.ReadAt(offset, shared->bytes);
        std::lock_guard lock(shared->mutex);
        shared->bytes.resize(read.value);
        shared->error = read.error;
        shared->status.store(read.error ? Status::Failed : Status::Done, std::memory_order_release);
        shared->ended.notify_all();
    });
    // No task will run to end the wait, so the status must leave `Pending` here or `Wait` would
    // block forever.
    if (!posted) shared->status.store(Status::Failed);
    return posted;
}

AsyncRead::Status AsyncRead::Poll() const {
    return m_shared == nullptr ? Status::Idle : m_shared->status.load(std::memory_order_acquire);
}

AsyncRead::Status AsyncRead::Wait() {
    if (m_shared == nullptr) return Status::Idle;
    std::unique_lock lock(m_shared->mutex);
    m_shared->ended.wait(lock, [this] { return m_shared->status.load() != Status::Pending; });
    return m_shared->status.load();
}

std::span<const std::byte> AsyncRead::Data() const {
    if (Poll() != Status::Done && Poll() != Status::Failed) return {};
    return m_shared->bytes;
}

OsError AsyncRead::Error() const {
    return Poll() == Status::Failed ? m_shared->error : OsError{};
}

}  // namespace platform
