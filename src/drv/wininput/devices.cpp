/*
 * Drains the queues that the driver fills and answers questions about button and axis names. When
 * a queue runs dry, `NextEvt` has the driver pump the window's messages; the driver's handler then
 * calls `Queue` on the device, and the event is taken from there. Keyboard names come from the
 * shared key table, mouse names from the two small arrays here.
 */
#include "drv/wininput/devices.h"

#include "drv/wininput/keys.h"

namespace {

constexpr const char* kMouseButtons[] = {"Left Button", "Middle Button", "Right Button"};
constexpr const char* kMouseAxes[] = {"X Axis", "Y Axis"};

// N is deduced from the array, so the range check follows the table: with the three button names,
// index 2 gives "Right Button", while 3 or -1 gives an empty string.
template <std::size_t N>
v3d_CUtilStr NameAt(const char* const (&names)[N], int index) {
    return index >= 0 && index < static_cast<int>(N) ? v3d_CUtilStr(names[index]) : v3d_CUtilStr();
}

}  // namespace

bool v3d_CDrvWinInputDev::NextEvt(v3d_CDrvInputEvt& out) {
    // Pumps once at most per call; the second test is needed because the pump may have brought
    // nothing for this device.
    if (m_queue.IsEmpty() && m_driver != nullptr) m_driver->PumpCtx();
    if (m_queue.IsEmpty()) return false;
    out = m_queue.TakeFront();
    return true;
}

int v3d_CDrvWinInputKeyboard::GetButtonCount() {
    return static_cast<int>(v3d_DrvWinInputKeys().size());
}

void v3d_CDrvWinInputKeyboard::GetButtonName(int index, v3d_CUtilStr& out) {
    const auto keys = v3d_DrvWinInputKeys();
    out = index >= 0 && index < static_cast<int>(keys.size()) ? v3d_CUtilStr(keys[static_cast<std::size_t>(index)].name)
                                                              : v3d_CUtilStr();
}

bool v3d_CDrvWinInputKeyboard::HasEvtKind(v3d_DrvInputKind kind) {
    return kind == v3d_DrvInputKind::Button || kind == v3d_DrvInputKind::Char;
}

void v3d_CDrvWinInputKeyboard::UserFunc(std::string_view text) {
    if (m_driver != nullptr) m_driver->MouseCommand(text);
}

void v3d_CDrvWinInputMouse::GetButtonName(int index, v3d_CUtilStr& out) {
    out = NameAt(kMouseButtons, index);
}

void v3d_CDrvWinInputMouse::GetMotionName(int index, v3d_CUtilStr& out) {
    out = NameAt(kMouseAxes, index);
}

bool v3d_CDrvWinInputMouse::HasEvtKind(v3d_DrvInputKind kind) {
    return kind == v3d_DrvInputKind::Button || kind == v3d_DrvInputKind::Motion || kind == v3d_DrvInputKind::Position;
}
