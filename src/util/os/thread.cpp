#include "util/os/thread.h"

#include <cstddef>

v3d_CUtilThread::~v3d_CUtilThread() {
    Wait();
}

v3d_UtilThreadHandle v3d_CUtilThread::Start(int stackSize) {
    const auto size = stackSize > 0 ? static_cast<std::size_t>(stackSize) : std::size_t{0};
    m_started = m_thread.Start([this] { return Run(); }, size);
    return GetHandle();
}

void v3d_CUtilThread::Wait() {
    m_thread.Wait();
}

void v3d_UtilThreadResume(v3d_UtilThreadHandle handle) {
    if (handle != nullptr) handle->Resume();
}
