#include "platform/worker.h"

namespace platform {

Worker::~Worker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.Wait();
}

bool Worker::Post(Job job) {
    std::unique_lock lock(m_mutex);
    if (!m_started) {
        if (!m_thread.Start([this] { return Run(); })) return false;
        m_started = true;
        m_thread.Resume();
    }
    m_queue.push_back(std::move(job));
    ++m_busy;
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void Worker::Drain() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_busy == 0; });
}

int Worker::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) return 0;
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        --m_busy;
        m_changed.notify_all();
    }
}

}  // namespace platform
