/*
 * Turns buffered key records into button events and queues typed characters beside them. Update
 * compares each record with m_down, the last known state of every scan code, and queues only
 * changes; QueueChar adds characters to the same queue, so NextEvt answers both in the order they
 * were queued. The clock serves only to notice long pauses between updates.
 */
#include "drv/dinput/keyboard.h"

#include <array>

#include "drv/dinput/keys.h"

namespace {

constexpr int kBufferSize = 256;

}  // namespace

v3d_CDrvDinputKeyboard::v3d_CDrvDinputKeyboard(v3d_CDrvDinputEnv* env, v3d_CDrvCtx* ctx, v3d_DrvWnd window,
                                               bool inputStarted, float resetTimeLimit, v3d_DrvDinputClock clock)
    : m_env(env), m_ctx(ctx), m_clock(std::move(clock)), m_resetTimeLimit(resetTimeLimit) {
    auto* win32 = dynamic_cast<v3d_CDrvWin32CtxInterf*>(ctx);
    if (win32 == nullptr) v3d_UtilMsgThrow(v3d_CDrvDinputError(kDrvDinputKeyboardWrongContext));
    win32->AddListener(this);
    if (env != nullptr && inputStarted) {
        std::unique_ptr<platform::KeyboardDevice> device = platform::KeyboardDevice::Create();
        // If the check only reports, the keyboard is built without a device and its reads find
        // nothing.
        if (device == nullptr)
            env->Check(platform::InputResult::Generic, "v3d_CDrvDinputKeyboard::v3d_CDrvDinputKeyboard CreateDevice");
        m_device.SetDevice(env, std::move(device));
    }
    if (platform::InputDevice* device = m_device.GetDevice()) {
        m_device.SetCooperativeLevel(platform::Window::FromHandle(static_cast<std::uintptr_t>(window)), false);
        m_device.SetBufSize(kBufferSize);
        device->Acquire();
    }
    // Without this start value the first Update would measure its pause from 0 and not from
    // creation.
    m_lastUpdate = m_clock();
}

v3d_CDrvDinputKeyboard::~v3d_CDrvDinputKeyboard() = default;

int v3d_CDrvDinputKeyboard::GetButtonCount() {
    return static_cast<int>(v3d_DrvDinputKeys().size());
}

void v3d_CDrvDinputKeyboard::GetButtonName(int index, v3d_CUtilStr& out) {
    const auto keys = v3d_DrvDinputKeys();
    out = index >= 0 && index < static_cast<int>(keys.size()) ? v3d_CUtilStr(keys[static_cast<std::size_t>(index)].name)
                                                              : v3d_CUtilStr();
}

bool v3d_CDrvDinputKeyboard::HasEvtKind(v3d_DrvInputKind kind) {
    return kind == v3d_DrvInputKind::Button || kind == v3d_DrvInputKind::Char;
}

void v3d_CDrvDinputKeyboard::Queue(int code, int state) {
    // The event carries the key's index, while m_down is indexed by scan code, so codes without a
    // key are still tracked apart.
    m_queue.PushBack({v3d_DrvInputKind::Button, v3d_DrvDinputKeyOfCode(code), state, 0});
}

void v3d_CDrvDinputKeyboard::QueueChar(int code) {
    // The character code travels in the state field; the index is unused and 0.
    m_queue.PushBack({v3d_DrvInputKind::Char, 0, code, 0});
}

void v3d_CDrvDinputKeyboard::ReleaseAll() {
    for (int code = 0; code < 256; ++code) {
        // Only keys marked down give a release, so a second call in a row queues nothing.
        if (m_down[code] == 0) continue;
        m_down[code] = 0;
        Queue(code, 0);
    }
}

void v3d_CDrvDinputKeyboard::Update() {
    const double now = m_clock();
    const double gap = now - m_lastUpdate;
    m_lastUpdate = now;
    // With a limit of 0.5, updates at 10.0 and 10.7 seconds release the held keys. This comes
    // before the read, so a waiting release record for such a key is then no change and gives no
    // second event.
    if (m_resetTimeLimit > 0 && gap > m_resetTimeLimit) ReleaseAll();
    std::array<platform::InputRecord, kBufferSize> records;
    const int count = m_device.ReadData(records);
    for (int i = 0; i < count; ++i) {
        const platform::InputRecord& record = records[static_cast<std::size_t>(i)];
        // Guards the index into m_down, which has 256 entries.
        if (record.offset >= 256) continue;
        const std::uint8_t state = (record.data & 0x80) != 0 ? 1 : 0;
        // Repeated records of the same state are dropped here, so a press is queued once until its
        // release.
        if (m_down[record.offset] == state) continue;
        m_down[record.offset] = state;
        Queue(static_cast<int>(record.offset), state);
    }
}

bool v3d_CDrvDinputKeyboard::NextEvt(v3d_CDrvInputEvt& out) {
    if (m_queue.IsEmpty()) return false;
    out = m_queue.TakeFront();
    return true;
}
