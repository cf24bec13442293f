/*
 * Runs a function on a POSIX thread that first waits at a gate. Start creates the thread, Resume
 * opens the gate, and Wait opens or cancels it, joins the thread and fetches the result. Owner and
 * thread share one reference-counted Shared, whose mutex guards the gate; the result needs no lock
 * because the join orders its write before its read.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <unistd.h>
#include <climits>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace platform {

static_assert(sizeof(pthread_t) <= sizeof(unsigned long), "the handle member holds a pthread_t");

/// What the owner and the new thread both read: the release gate and the result.
struct Thread::Shared {
    // Held moves once, to Released by Resume or to Cancelled by Wait, and a released gate stays
    // released.
    enum class Gate { Held, Released, Cancelled };

    std::mutex mutex;
    std::condition_variable changed;
    Gate gate = Gate::Held;
    Body body;
    int exitCode = 0;
};

namespace {

std::size_t UsableStackSize(std::size_t asked) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t size = asked < static_cast<std::size_t>(PTHREAD_STACK_MIN) ? PTHREAD_STACK_MIN : asked;
    // Rounds up to whole pages: with 4096-byte pages, 20000 becomes 20480.
    return (size + page - 1) / page * page;
}

}  // namespace

void* Thread::Run(void* handOver) {
    // The new thread holds its own reference until the end, whatever the owner does meanwhile.
    const auto* given = static_cast<std::shared_ptr<Shared>*>(handOver);
    const std::shared_ptr<Shared> shared = *given;
    delete given;
    bool run = false;
    {
        std::unique_lock lock(shared->mutex);
        // The condition is tested before sleeping, so a Resume that comes before the thread gets
        // here is not lost.
        shared->changed.wait(lock, [&] { return shared->gate != Shared::Gate::Held; });
        run = shared->gate == Shared::Gate::Released;
    }
    if (run) {
        try {
            shared->exitCode = shared->body();
        } catch (...) {
            std::terminate();
        }
    }
    return nullptr;
}

Thread::Thread() = default;

Thread::~Thread() {
    Wait();
}

bool Thread::Start(Body body, std::size_t stackSize) {
    Wait();
    auto shared = std::make_shared<Shared>();
    shared->body = std::move(body);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    bool ok = stackSize == 0 || pthread_attr_setstacksize(&attributes, UsableStackSize(stackSize)) == 0;
    // Run deletes this heap copy once the thread exists; when creation fails, Start must delete
    // it.
    auto* handOver = new std::shared_ptr<Shared>(shared);
    pthread_t handle{};
    ok = ok && pthread_create(&handle, &attributes, Run, handOver) == 0;
    pthread_attr_destroy(&attributes);
    if (!ok) {
        delete handOver;
        return false;
    }
    m_shared = std::move(shared);
    m_handle = handle;
    m_joinable = true;
    m_exitCode = 0;
    return true;
}

void Thread::Resume() {
    if (!m_joinable) return;
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->gate == Shared::Gate::Held) m_shared->gate = Shared::Gate::Released;
    m_shared->changed.notify_all();
}

void Thread::Wait() {
    if (!m_joinable) return;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->gate == Shared::Gate::Held) m_shared->gate = Shared::Gate::Cancelled;
        m_shared->changed.notify_all();
    }
    // The gate must be open or cancelled by now, or the join would never return. The mutex is
    // already released, since the thread needs it to leave its wait.
    pthread_join(static_cast<pthread_t>(m_handle), nullptr);
    m_joinable = false;
    m_exitCode = m_shared->exitCode;
    m_shared.reset();
}

bool Thread::IsRunning() const {
    return m_joinable;
}

int Thread::GetExitCode() const {
    return m_exitCode;
}

}  // namespace platform
