/*
 * Wraps the calls on one owned input device so that a missing device or a lost acquisition needs
 * no handling by the caller. Setup calls pass their results to the environment's Check, while
 * ReadData keeps failures to itself and answers 0.
 */
#include "drv/dinput/dev.h"

namespace {

bool NeedsAcquire(platform::InputResult result) {
    return result == platform::InputResult::InputLost || result == platform::InputResult::NotAcquired;
}

}  // namespace

v3d_CDrvDinputDev::~v3d_CDrvDinputDev() {
    ReleaseDevice();
}

void v3d_CDrvDinputDev::SetDevice(v3d_CDrvDinputEnv* env, std::unique_ptr<platform::InputDevice> device) {
    ReleaseDevice();
    m_env = env;
    m_device = std::move(device);
}

void v3d_CDrvDinputDev::ReleaseDevice() {
    // The environment stays held; the null device alone turns later calls into no-ops.
    m_device.reset();
}

void v3d_CDrvDinputDev::SetCooperativeLevel(platform::Window* window, bool exclusive) {
    if (m_env == nullptr || m_device == nullptr) return;
    m_device->SetCooperation(window, exclusive);
}

void v3d_CDrvDinputDev::SetBufSize(int count) {
    if (m_env == nullptr || m_device == nullptr) return;
    m_env->Check(m_device->SetBufferSize(count), "v3d_CDrvDinputDev::SetBufSize SetProperty");
}

void v3d_CDrvDinputDev::SetRangeProp(int offset, int minimum, int maximum) {
    if (m_env == nullptr || m_device == nullptr) return;
    auto* pad = dynamic_cast<platform::PadDevice*>(m_device.get());
    // A device that is not a pad has no range to set and is reported as ObjectNotFound.
    const platform::InputResult result =
        pad != nullptr ? pad->SetRange(offset, minimum, maximum) : platform::InputResult::ObjectNotFound;
    m_env->Check(result, "v3d_CDrvDinputDev::SetRangeProp SetProperty");
}

int v3d_CDrvDinputDev::ReadData(std::span<platform::InputRecord> buffer) {
    if (m_device == nullptr) return 0;
    // Input can be lost between the poll and the read, so each step checks for it and retries once
    // after reacquiring.
    if (NeedsAcquire(m_device->Poll())) {
        m_device->Acquire();
        m_device->Poll();
    }
    int count = 0;
    platform::InputResult result = m_device->GetData(buffer, count);
    if (NeedsAcquire(result)) {
        m_device->Acquire();
        result = m_device->GetData(buffer, count);
    }
    return platform::Failed(result) ? 0 : count;
}
