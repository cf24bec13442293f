/*
 * Turns buffered DirectInput mouse records into queued button and motion events. The constructor
 * attaches to the window context, then opens and acquires the device if input has started.
 * `NextEvt` hands out waiting events and calls `Update` for more when none are left. When the
 * graphics device goes away, the listener callback releases the mouse device.
 */
#include "drv/dinput/mouse.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kBufferSize = 256;
constexpr int kQueueLimit = 256;
constexpr const char* kButtons[] = {"Left Button", "Right Button", "Middle Button", "Button 4",
                                    "Button 5",    "Button 6",     "Button 7",      "Button 8"};
constexpr const char* kAxes[] = {"X Axis", "Y Axis", "Z Axis"};
// Records name their source by byte offset: three axes of four bytes each at 0, 4 and 8, then one
// byte per button from 12. Offset 13 is therefore button 1, "Right Button".
constexpr std::uint32_t kFirstButton = 12;

template <std::size_t N>
v3d_CUtilStr NameAt(const char* const (&names)[N], int index) {
    // An index outside the table, negative ones included, gives an empty string.
    return index >= 0 && index < static_cast<int>(N) ? v3d_CUtilStr(names[index]) : v3d_CUtilStr();
}

}  // namespace

v3d_CDrvDinputMouse::v3d_CDrvDinputMouse(v3d_CDrvDinputEnv* env, v3d_CDrvCtx* ctx, v3d_DrvWnd window, bool inputStarted)
    : m_env(env), m_ctx(ctx) {
    auto* win32 = dynamic_cast<v3d_CDrvWin32CtxInterf*>(ctx);
    // Checked before anything is attached or opened, as the listener list is reached only through
    // this interface.
    if (win32 == nullptr) v3d_UtilMsgThrow(v3d_CDrvDinputError(kDrvDinputMouseWrongContext));
    win32->AddListener(this);
    if (env != nullptr && inputStarted) {
        std::unique_ptr<platform::MouseDevice> device = platform::MouseDevice::Create();
        if (device == nullptr)
            env->Check(platform::InputResult::Generic, "v3d_CDrvDinputMouse::v3d_CDrvDinputMouse CreateDevice");
        m_device.SetDevice(env, std::move(device));
    }
    auto* mouse = dynamic_cast<platform::MouseDevice*>(m_device.GetDevice());
    // Without a device both counts stay 0, yet the object remains a listener of the context.
    if (mouse == nullptr) return;
    // Exclusive, so that the pointer is held while the window is in front.
    m_device.SetCooperativeLevel(platform::Window::FromHandle(static_cast<std::uintptr_t>(window)), true);
    // DirectInput accepts a new buffer size only while the device is not acquired, so this must
    // come before `Acquire`.
    m_device.SetBufSize(kBufferSize);
    mouse->Acquire();
    // The limits match the lengths of kButtons and kAxes.
    m_buttonCount = std::clamp(mouse->GetButtonCount(), 0, 8);
    m_axisCount = std::clamp(mouse->GetAxisCount(), 0, 3);
}

v3d_CDrvDinputMouse::~v3d_CDrvDinputMouse() = default;

void v3d_CDrvDinputMouse::GetButtonName(int index, v3d_CUtilStr& out) {
    out = NameAt(kButtons, index);
}

void v3d_CDrvDinputMouse::GetMotionName(int index, v3d_CUtilStr& out) {
    // Unlike button names, axis names stop at the reported count: with two axes, index 2 gives an
    // empty string.
    out = index < m_axisCount ? NameAt(kAxes, index) : v3d_CUtilStr();
}

bool v3d_CDrvDinputMouse::HasEvtKind(v3d_DrvInputKind kind) {
    return kind == v3d_DrvInputKind::Button || kind == v3d_DrvInputKind::Motion;
}

void v3d_CDrvDinputMouse::Queue(const v3d_CDrvInputEvt& evt) {
    // When full, the newest event is dropped and the older ones keep their order. A record makes
    // at most one event, so a read of 256 into an empty queue always fits.
    if (m_queue.GetCount() < kQueueLimit) m_queue.PushBack(evt);
}

void v3d_CDrvDinputMouse::Update() {
    std::array<platform::InputRecord, kBufferSize> records;
    const int count = m_device.ReadData(records);
    for (int i = 0; i < count; ++i) {
        const platform::InputRecord& record = records[static_cast<std::size_t>(i)];
        if (record.offset == 0 || record.offset == 4 || record.offset == 8) {
            // The data word is unsigned but carries a signed movement, so it is cast to a signed
            // integer before the float. 0xFFFFFFFF becomes -1 and then a motion of -0.004; without
            // that cast it would be a huge positive value.
            const auto counts = static_cast<float>(static_cast<std::int32_t>(record.data));
            Queue({v3d_DrvInputKind::Motion, static_cast<int>(record.offset / 4), 0, counts * 0.004f});
        } else if (record.offset >= kFirstButton && record.offset < kFirstButton + 8) {
            // Bit 0x80 of the data tells a press (1) from a release (0).
            Queue({v3d_DrvInputKind::Button, static_cast<int>(record.offset - kFirstButton),
                   (record.data & 0x80) != 0 ? 1 : 0, 0});
        }
    }
}

bool v3d_CDrvDinputMouse::NextEvt(v3d_CDrvInputEvt& out) {
    // Reading only when the queue is empty delivers earlier events before newer records are
    // fetched.
    if (m_queue.IsEmpty()) Update();
    if (m_queue.IsEmpty()) return false;
    out = m_queue.TakeFront();
    return true;
}
