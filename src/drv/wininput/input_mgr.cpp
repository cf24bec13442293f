/*
 * Turns window messages into input events and decides when the mouse is caught. `Init` finds the
 * window and registers as listener, `NextDevice` creates the two devices, and from then on
 * `OnWndMsg` sorts each message to a handler that queues events on a device. The wish to catch
 * (`m_catchRequested`) is kept apart from the state (`m_caught`), so that losing focus ends the
 * catch but not the wish. `m_last`, the pointer's last known place, is shared by catching and by
 * the movement arithmetic. Devices hold the driver counted while the driver only watches them, so
 * neither keeps the other alive in a circle.
 */
#include "drv/wininput/input_mgr.h"

#include "drv/wininput/devices.h"
#include "drv/wininput/keys.h"
#include "frm/actor/cmd_table.h"
#include "util/quilm/extract.h"

namespace {

platform::Window* WindowOf(v3d_DrvWnd handle) {
    return platform::Window::FromHandle(static_cast<std::uintptr_t>(handle));
}

/// The window's client area; empty for a window that is not there.
platform::Rect ClientOf(v3d_DrvWnd handle) {
    const platform::Window* window = WindowOf(handle);
    return window != nullptr ? window->GetClientRect() : platform::Rect{};
}

// `state` is 1 or 0 for a button pressed or released and the UTF-16 unit for a character; movement
// and position events leave it 0 and carry their amount in `value`.
v3d_CDrvInputEvt Evt(v3d_DrvInputKind kind, int index, int state, float value = 0) {
    v3d_CDrvInputEvt evt;
    evt.kind = kind;
    evt.index = index;
    evt.state = state;
    evt.value = value;
    return evt;
}

// The modifier keys come generic; the table knows them by side.
int SidedCode(std::uintptr_t code, std::intptr_t lparam) {
    // The extended-key bit tells right from left for Ctrl and Alt. Windows does not set it for the
    // right Shift key, so Shift is not split by it.
    const bool extended = (lparam & platform::kKeyExtended) != 0;
    switch (code) {
        case platform::VK_SHIFT: return static_cast<int>(platform::VK_LSHIFT);
        case platform::VK_CONTROL: return static_cast<int>(extended ? platform::VK_RCONTROL : platform::VK_LCONTROL);
        case platform::VK_MENU: return static_cast<int>(extended ? platform::VK_RMENU : platform::VK_LMENU);
        // The range test comes before the narrowing cast, so that a large value cannot wrap into
        // the code of a real key; -1 has no key and `OnKey` drops it.
        default: return code <= 0xFFFF ? static_cast<int>(code) : -1;
    }
}

}  // namespace

v3d_CDrvWinInputInputMgr::v3d_CDrvWinInputInputMgr() = default;

v3d_CDrvWinInputInputMgr::~v3d_CDrvWinInputInputMgr() {
    // A driver destroyed while the mouse is caught must show the cursor again, or it would stay
    // hidden.
    ReleaseMouse();
}

void v3d_CDrvWinInputInputMgr::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*,
                                    v3d_CUtilMemStack*, v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx* ctx,
                                    v3d_CFrmAdmin*, v3d_CUtilQlmChunk* settings) {
    m_ctx = ctx;
    auto* win32 = dynamic_cast<v3d_CDrvWin32CtxInterf*>(ctx);
    if (win32 == nullptr) v3d_UtilMsgThrow(v3d_CDrvInputError(kDrvWinInputWrongContext));
    win32->AddListener(this);
    m_window = win32->GetWnd(handler, info);
    v3d_CUtilQlmExtract(handler, settings).Get("catch_mouse", m_catchRequested, false).Finish();
    // Starting over at no devices offered lets `NextDevice` hand out both devices again after a
    // further `Init`.
    m_last = {};
    m_caught = false;
    m_offered = 0;
    // Comes last because it reads the window and the setting obtained above; it does nothing if
    // catching was not requested.
    CatchMouse();
}

void v3d_CDrvWinInputInputMgr::ReleaseCtx() {
    m_ctx = nullptr;
}

v3d_CUtilPtr<v3d_CDrvInputDev> v3d_CDrvWinInputInputMgr::NextDevice() {
    if (m_offered == 0) {
        ++m_offered;
        v3d_CUtilPtr<v3d_CDrvWinInputKeyboard> keyboard = new v3d_CDrvWinInputKeyboard(this);
        // The driver keeps just a watching pointer. The returned counted pointer is what keeps the
        // device alive, and once the caller lets go of it, the handlers find `m_keyboard` empty.
        m_keyboard = keyboard.Get();
        return keyboard;
    }
    if (m_offered == 1) {
        ++m_offered;
        v3d_CUtilPtr<v3d_CDrvWinInputMouse> mouse = new v3d_CDrvWinInputMouse(this);
        m_mouse = mouse.Get();
        return mouse;
    }
    return nullptr;
}

void v3d_CDrvWinInputInputMgr::PumpCtx() {
    if (m_ctx != nullptr) m_ctx->PumpMessages();
}

void v3d_CDrvWinInputInputMgr::MouseCommand(std::string_view text) {
    using Self = v3d_CDrvWinInputInputMgr;
    // The toggle goes by the request, not by `m_caught`: if the window has lost focus while
    // catching is requested, a toggle withdraws the request instead of catching again.
    static constexpr v3d_FrmNamedRow<Self, void> kRows[] = {
        {"catch_mouse_toggle",
         [](Self& self) { self.MouseCommand(self.m_catchRequested ? "catch_mouse_off" : "catch_mouse_on"); }},
        {"catch_mouse_off",
         [](Self& self) {
             // Clearing the request as well is what separates this from losing focus; with it
             // still set, the next activation would catch the mouse again.
             self.ReleaseMouse();
             self.m_catchRequested = false;
         }},
        {"catch_mouse_on",
         [](Self& self) {
             self.m_catchRequested = true;
             self.CatchMouse();
         }},
    };
    if (const auto* row = v3d_FrmFindName(kRows, text)) row->run(*this);
}

platform::Point v3d_CDrvWinInputInputMgr::WindowCentre() const {
    const platform::Rect client = ClientOf(m_window);
    // A client rectangle starts at 0,0, so right and bottom are its width and height: 800 by 600
    // gives 400,300. A missing window gives 0,0.
    return {client.right / 2, client.bottom / 2};
}

void v3d_CDrvWinInputInputMgr::CatchMouse() {
    // The test of `m_caught` keeps the cursor calls paired: `ShowCursor` counts, so hiding twice
    // would need showing twice.
    if (!m_catchRequested || m_caught) return;
    // Taking the centre as the last position before moving the cursor there makes the message
    // caused by that move measure as no movement.
    m_last = WindowCentre();
    platform::Window* window = WindowOf(m_window);
    if (window != nullptr) window->SetCursorPos(m_last);
    m_caught = true;
    platform::ShowCursor(false);
    platform::SetMouseCapture(window);
}

void v3d_CDrvWinInputInputMgr::ReleaseMouse() {
    // Shows the cursor only if `CatchMouse` hid it, keeping the count balanced when this runs
    // without a catch, as it may from the destructor. Capture is given up in either case.
    if (m_caught) {
        m_caught = false;
        platform::ShowCursor(true);
    }
    platform::SetMouseCapture(nullptr);
}

bool v3d_CDrvWinInputInputMgr::OnWndMsg(std::intptr_t& result, v3d_DrvWnd window, std::uint32_t message,
                                        std::uintptr_t wparam, std::intptr_t lparam) {
    switch (message) {
        case platform::WM_KEYDOWN:
        case platform::WM_KEYUP: OnKey(message, wparam, lparam); break;
        case platform::WM_CHAR:
            if (m_keyboard) m_keyboard->Queue(Evt(v3d_DrvInputKind::Char, 0, static_cast<int>(wparam)));
            break;
        case platform::WM_IME_COMPOSITION: OnChars(window, lparam); break;
        case platform::WM_ACTIVATE: {
            // The low word holds the activation state; the high word tells whether the window is
            // minimised and must not enter the comparison.
            const int state = platform::LowWord(wparam);
            if (state == static_cast<int>(platform::WA_ACTIVE) || state == static_cast<int>(platform::WA_CLICKACTIVE)) {
                CatchMouse();
            } else if (state == static_cast<int>(platform::WA_INACTIVE)) {
                ReleaseMouse();
            }
            // Reported as not handled, with `result` untouched, since activation is merely
            // observed here.
            return false;
        }
        case platform::WM_MOUSEMOVE: OnMouseMove(window, wparam, lparam); break;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONUP: OnMouseButton(0, message == platform::WM_LBUTTONDOWN); break;
        case platform::WM_MBUTTONDOWN:
        case platform::WM_MBUTTONUP: OnMouseButton(1, message == platform::WM_MBUTTONDOWN); break;
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONUP: OnMouseButton(2, message == platform::WM_RBUTTONDOWN); break;
        default: return false;
    }
    // Reached by the messages that break out of the switch, even if the device was gone and no
    // event was queued.
    result = 0;
    return true;
}

void v3d_CDrvWinInputInputMgr::OnKey(std::uint32_t message, std::uintptr_t wparam, std::intptr_t lparam) {
    const bool down = message == platform::WM_KEYDOWN;
    // The previous-state bit is set on automatic repeats. It is tested for presses only, because a
    // release always has it set and would otherwise be lost.
    if (down && (lparam & platform::kKeyPrevDown) != 0) return;
    const int index = v3d_DrvWinInputKeyOfCode(SidedCode(wparam, lparam));
    if (index >= 0 && m_keyboard) m_keyboard->Queue(Evt(v3d_DrvInputKind::Button, index, down ? 1 : 0));
}

void v3d_CDrvWinInputInputMgr::OnChars(v3d_DrvWnd window, std::intptr_t lparam) {
    // Composition messages also arrive while the text is still being edited; only a finished
    // result is turned into characters.
    if ((lparam & platform::GCS_RESULTSTR) == 0) return;
    const platform::Window* source = WindowOf(window);
    if (source == nullptr || !m_keyboard) return;
    for (char16_t unit : source->GetImeResult()) {
        // A zero unit ends the text. A character outside the basic plane arrives as two surrogate
        // units and so makes two events.
        if (unit == 0) break;
        m_keyboard->Queue(Evt(v3d_DrvInputKind::Char, 0, unit));
    }
}

void v3d_CDrvWinInputInputMgr::OnMouseButton(int button, bool down) {
    if (m_mouse) m_mouse->Queue(Evt(v3d_DrvInputKind::Button, button, down ? 1 : 0));
}

void v3d_CDrvWinInputInputMgr::OnMouseMove(v3d_DrvWnd window, std::uintptr_t wparam, std::intptr_t lparam) {
    if (!m_mouse) return;
    // The words are signed because a captured mouse also reports places left of or above the
    // client area: a low word of 0xFFFF means x = -1, not 65535.
    const platform::Point at{platform::SignedLowWord(lparam), platform::SignedHighWord(lparam)};
    const platform::Point previous = m_last;
    // Stored before the size check below, so that moves over an empty client area are not added to
    // the first measurable one.
    m_last = at;
    const int dx = at.x - previous.x;
    const int dy = at.y - previous.y;
    const platform::Rect client = ClientOf(window);
    const auto width = static_cast<float>(client.right);
    const auto height = static_cast<float>(client.bottom);
    // A window of no width or height has no scale for the pointer to move in.
    if (client.right <= 0 || client.bottom <= 0) return;
    const auto queue = [this](v3d_DrvInputKind kind, int axis, float value) {
        m_mouse->Queue(Evt(kind, axis, 0, value));
    };
    if (m_caught) {
        const platform::Point centre = WindowCentre();
        // Putting the cursor back causes another move message, this time at the centre. With
        // `m_last` set to the centre, that message has dx and dy of 0, queues nothing and does not
        // move the cursor again, which ends the chain.
        if (at != centre) {
            m_last = centre;
            if (platform::Window* own = WindowOf(m_window)) own->SetCursorPos(centre);
        }
        // In an 800 wide window with its centre at 400, a move to 404 gives dx = 4 and a motion of
        // 4 * 2 / 800 = 0.01.
        if (dx != 0) queue(v3d_DrvInputKind::Motion, 0, static_cast<float>(dx) * 2.0f / width);
        if (dy != 0) queue(v3d_DrvInputKind::Motion, 1, static_cast<float>(dy) * 2.0f / height);
        return;
    }
    // Maps 0 to the width onto -1 to 1: in an 800 by 600 area, the point 600,150 gives 0.5 and
    // -0.5. An axis that did not change queues nothing.
    if (dx != 0) queue(v3d_DrvInputKind::Position, 0, static_cast<float>(at.x) * 2.0f / width - 1.0f);
    if (dy != 0) queue(v3d_DrvInputKind::Position, 1, static_cast<float>(at.y) * 2.0f / height - 1.0f);
    if ((wparam & platform::MK_LBUTTON) == 0) return;
    // A drag queues motion after the position, so both describe the same message: from x = 400 to
    // 600 in 800, position 0.5 is followed by motion 0.5.
    if (dx != 0) queue(v3d_DrvInputKind::Motion, 0, static_cast<float>(dx) * 2.0f / width);
    if (dy != 0) queue(v3d_DrvInputKind::Motion, 1, static_cast<float>(dy) * 2.0f / height);
}
