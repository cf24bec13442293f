/*
 * Turns one pad's buffered input records into button and position events. Construction opens the
 * pad, builds the tables that map record offsets to button and position numbers, and starts a
 * polling thread if a period is set. Records go from m_device through Convert into m_queue, where
 * NextEvt takes them out. With a thread, Run does the reading and Update only wakes it; without
 * one, Update reads by itself. The tables stay fixed after construction, but the queue and the
 * stop flag are shared and need m_lock.
 */
#include "drv/dinput/ctrl.h"

#include <array>
#include <chrono>
#include <cmath>
#include <mutex>

namespace {

constexpr int kBufferSize = 256;
constexpr int kQueueLimit = 256;
constexpr int kStateRecordSize = 272;
constexpr int kAxisRange = 1000;
constexpr int kDeadZone = 1000;
// pi / 18000 in single precision: hundredths of a degree to radians.
constexpr float kHatToRadians = 0.0001745329354889691f;

// A null answer makes AddObject fall back on the name the pad reports.
const char* AxisName(platform::PadAxis axis) {
    switch (axis) {
        case platform::PadAxis::X: return "X Axis";
        case platform::PadAxis::Y: return "Y Axis";
        case platform::PadAxis::Z: return "Z Axis";
        case platform::PadAxis::RotX: return "X Rotation Axis";
        case platform::PadAxis::RotY: return "Y Rotation Axis";
        case platform::PadAxis::RotZ: return "Z Rotation Axis";
        default: return nullptr;
    }
}

v3d_CDrvInputEvt Evt(v3d_DrvInputKind kind, int index, int state, float value) {
    return {kind, index, state, value};
}

}  // namespace

v3d_CDrvDinputCtrl::v3d_CDrvDinputCtrl(v3d_CDrvDinputEnv* env, v3d_CDrvCtx* ctx, v3d_DrvWnd window, bool inputStarted,
                                       float threadPeriod, std::int32_t instance, const v3d_CUtilStr& name)
    : m_env(env), m_ctx(ctx), m_name(name), m_threadPeriod(threadPeriod) {
    auto* win32 = dynamic_cast<v3d_CDrvWin32CtxInterf*>(ctx);
    if (win32 == nullptr) v3d_UtilMsgThrow(v3d_CDrvDinputError(kDrvDinputCtrlWrongContext));
    win32->AddListener(this);
    if (env != nullptr && inputStarted) {
        std::unique_ptr<platform::PadDevice> pad = platform::PadDevice::Open(instance);
        if (pad == nullptr) {
            // If the check only reports and does not throw, the null pad goes on to SetDevice and
            // the setup block below is skipped.
            env->Check(platform::InputResult::DeviceNotRegistered,
                       "v3d_CDrvDinputCtrl::v3d_CDrvDinputCtrl CreateDevice");
        }
        m_device.SetDevice(env, std::move(pad));
    }
    if (auto* pad = dynamic_cast<platform::PadDevice*>(m_device.GetDevice())) {
        m_device.SetCooperativeLevel(platform::Window::FromHandle(static_cast<std::uintptr_t>(window)), true);
        m_device.SetBufSize(kBufferSize);
        // Offsets are probed in rising order and those without an object are passed over. This
        // order fixes the button and position numbers.
        for (int offset = 0; offset < kStateRecordSize; ++offset) {
            if (const auto object = pad->GetObjectInfo(offset)) {
                AddObject(*object);
                pad->SetDeadZone(kDeadZone);
            }
        }
        // The loop above has to fill m_positions first. DirectInput takes buffer size and range
        // only while a device is not acquired, so Acquire comes last.
        for (const AxisSlot& axis : m_positions) {
            m_device.SetRangeProp(static_cast<int>(axis.offset), -kAxisRange, kAxisRange);
        }
        pad->Acquire();
    }
    // This comes last because Run uses the device and the tables set up above. The event must
    // exist before the thread resumes, since Run waits on it at once. A non-null m_wake also marks
    // that a thread exists.
    if (m_threadPeriod > 0) {
        m_wake = std::make_unique<v3d_CDrvDinputWakeEvent>();
        // Without a thread of its own the pad is read on the main thread.
        if (v3d_UtilThreadHandle thread = Start(0)) {
            v3d_UtilThreadResume(thread);
        } else {
            m_wake.reset();
        }
    }
}

v3d_CDrvDinputCtrl::~v3d_CDrvDinputCtrl() {
    // The thread uses the members of this object, so it must end before they are destroyed.
    StopThread();
}

v3d_CUtilStr v3d_CDrvDinputCtrl::NameAt(const std::vector<v3d_CUtilStr>& names, int index) {
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)]
                                                                : v3d_CUtilStr();
}

void v3d_CDrvDinputCtrl::AddObject(const platform::PadObject& object) {
    const auto offset = static_cast<std::uint32_t>(object.offset);
    switch (object.type) {
        case platform::PadObjectType::Button:
            m_buttonNames.emplace_back(std::string_view(object.name));
            m_buttonOffsets.push_back(offset);
            return;
        case platform::PadObjectType::Axis: {
            const char* fixed = AxisName(object.axis);
            m_positions.push_back({offset, static_cast<int>(m_posNames.size())});
            m_posNames.push_back(fixed != nullptr ? v3d_CUtilStr(fixed) : v3d_CUtilStr(std::string_view(object.name)));
            return;
        }
        case platform::PadObjectType::Hat:
            // A hat uses two position numbers but stores only the first. Two axes, a hat and a
            // slider, found in that order, get 0 and 1, 2 and 3, and 4.
            m_hats.push_back({offset, static_cast<int>(m_posNames.size())});
            m_posNames.emplace_back("POV X Axis");
            m_posNames.emplace_back("POV Y Axis");
            return;
    }
}

bool v3d_CDrvDinputCtrl::HasEvtKind(v3d_DrvInputKind kind) {
    return kind == v3d_DrvInputKind::Button || kind == v3d_DrvInputKind::Motion || kind == v3d_DrvInputKind::Position;
}

void v3d_CDrvDinputCtrl::Queue(const v3d_CDrvInputEvt& evt) {
    // A full queue drops the new event and keeps the older ones.
    if (m_queue.GetCount() < kQueueLimit) m_queue.PushBack(evt);
}

void v3d_CDrvDinputCtrl::Convert(std::span<const platform::InputRecord> records) {
    // A record is matched against buttons, then hats, then axes, and the first match ends the
    // search. A record that matches nothing is ignored.
    for (const platform::InputRecord& record : records) {
        // The signed cast keeps negative axis values: 0xFFFFFC18 becomes -1000, which the axis
        // branch scales to -1.
        const auto value = static_cast<float>(static_cast<std::int32_t>(record.data));
        bool done = false;
        for (std::size_t i = 0; i < m_buttonOffsets.size() && !done; ++i) {
            if (m_buttonOffsets[i] != record.offset) continue;
            Queue(Evt(v3d_DrvInputKind::Button, static_cast<int>(i), (record.data & 0x80) != 0 ? 1 : 0, 0));
            done = true;
        }
        for (const AxisSlot& hat : m_hats) {
            if (done || hat.offset != record.offset) continue;
            float x = 0;
            float y = 0;
            // A low word of 0xFFFF means centred and leaves both values 0. Otherwise 9000 becomes
            // about 1.5708 radians, so x is 1 and y about 0.
            if ((record.data & 0xFFFF) != 0xFFFF) {
                const float angle = static_cast<float>(record.data) * kHatToRadians;
                x = std::sin(angle);
                y = -std::cos(angle);
            }
            Queue(Evt(v3d_DrvInputKind::Position, hat.index, 0, x));
            Queue(Evt(v3d_DrvInputKind::Position, hat.index + 1, 0, y));
            done = true;
        }
        for (const AxisSlot& axis : m_positions) {
            if (done || axis.offset != record.offset) continue;
            Queue(Evt(v3d_DrvInputKind::Position, axis.index, 0, value * 0.001f));
            done = true;
        }
    }
}

void v3d_CDrvDinputCtrl::Update() {
    // No lock is taken here, because NextEvt calls this with m_lock already held.
    if (m_wake != nullptr) {
        m_wake->Set();
        return;
    }
    std::array<platform::InputRecord, kBufferSize> records;
    const int count = m_device.ReadData(records);
    Convert(std::span(records).first(static_cast<std::size_t>(count)));
}

bool v3d_CDrvDinputCtrl::NextEvt(v3d_CDrvInputEvt& out) {
    std::lock_guard guard(m_lock);
    // The lock is held over both tests, so a thread woken by Update cannot add its events until
    // this call has returned.
    if (m_queue.IsEmpty()) Update();
    if (m_queue.IsEmpty()) return false;
    out = m_queue.TakeFront();
    return true;
}

int v3d_CDrvDinputCtrl::Run() {
    // The period is rounded to whole milliseconds: 0.0166 seconds becomes 17.
    const auto period = std::chrono::milliseconds(std::lround(m_threadPeriod * 1000.0f));
    for (;;) {
        m_wake->Wait(period);
        std::array<platform::InputRecord, kBufferSize> records;
        // The device is read before the lock is taken, so a slow read does not hold up NextEvt.
        const int count = m_device.ReadData(records);
        std::lock_guard guard(m_lock);
        Convert(std::span(records).first(static_cast<std::size_t>(count)));
        if (m_stop) return 0;
    }
}

void v3d_CDrvDinputCtrl::StopThread() {
    // Makes a second call harmless, as when the window goes first and the destructor follows.
    if (m_wake == nullptr) return;
    {
        // The lock must be released before Wait, since Run needs it to see the flag and return.
        // The event is dropped only after that, because Run still waits on it.
        std::lock_guard guard(m_lock);
        m_stop = true;
    }
    Wait();
    m_wake.reset();
    m_stop = false;
}

void v3d_CDrvDinputCtrl::OnWndDestroyed() {
    // Run reads m_device without the lock, so the thread has to end before the device is released.
    StopThread();
    m_device.ReleaseDevice();
}
