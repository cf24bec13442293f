/// The holder of one buffered input device (platform/input_devices.h), embedded in every device of
/// the DirectInput driver, with the few calls the devices make on it.
///
/// Without an environment or a device every call does nothing (reads answer 0). A read reacquires a
/// device that has lost its input or is not acquired, and answers the records it delivered, also when
/// the buffer had overflowed, so that no release it holds is lost; a read that still fails answers 0.
/// Reads report nothing and may run on a pad's polling thread; everything else is the main thread's.
#pragma once

#include <memory>
#include <span>

#include "drv/dinput/env.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "util/base/ptr.h"

class v3d_CDrvDinputDev {
public:
    v3d_CDrvDinputDev() = default;
    v3d_CDrvDinputDev(const v3d_CDrvDinputDev&) = delete;
    v3d_CDrvDinputDev& operator=(const v3d_CDrvDinputDev&) = delete;
    ~v3d_CDrvDinputDev();

    /// Releases a held device, then takes the environment and the device.
    void SetDevice(v3d_CDrvDinputEnv* env, std::unique_ptr<platform::InputDevice> device);
    platform::InputDevice* GetDevice() const { return m_device.get(); }
    void ReleaseDevice();

    void SetCooperativeLevel(platform::Window* window, bool exclusive);
    void SetBufSize(int count);
    /// For a pad's axis.
    void SetRangeProp(int offset, int minimum, int maximum);
    /// Up to buffer.size() records; answers how many.
    int ReadData(std::span<platform::InputRecord> buffer);

private:
    v3d_CUtilPtr<v3d_CDrvDinputEnv> m_env;
    std::unique_ptr<platform::InputDevice> m_device;
};
