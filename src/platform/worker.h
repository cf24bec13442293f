/// One background thread that runs posted jobs one after another, in the order they were posted: for
/// slow work (whole-file reads) that the posting thread polls for instead of waiting.
///
/// Any thread may post; jobs run on the worker's thread, which starts with the first job. Whatever a
/// job shares with others it must guard itself (an atomic flag it sets when done, as a rule). `Drain`
/// blocks until every job posted before it has finished. The destructor lets the queued jobs finish,
/// then ends the thread. A job that throws ends the process.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/thread.h"

namespace platform {

class Worker {
public:
    using Job = std::function<void()>;

    Worker() = default;
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    /// False when the system refuses the thread; the job is then not run.
    bool Post(Job job);
    void Drain();

private:
    int Run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    int m_busy = 0;  // queued plus running
    bool m_stopping = false;
    bool m_started = false;
    Thread m_thread;
};

}  // namespace platform
