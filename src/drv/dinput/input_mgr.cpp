/*
 * Starts the input system, lists the pads and hands out the input devices one at a time. Init must
 * run first, as it reads the settings and stores the context, window and environment that
 * NextDevice passes to each device. The manager also listens to the window: typed text goes to the
 * keyboard it made last, and the loss of the window resets its state.
 */
#include "drv/dinput/input_mgr.h"

#include <string>

#include "drv/dinput/ctrl.h"
#include "drv/dinput/mouse.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "util/quilm/extract.h"

namespace {

double SteadySeconds() {
    // Nanoseconds to seconds: 2500000000 gives 2.5.
    return static_cast<double>(platform::SteadyNanoseconds()) * 1e-9;
}

}  // namespace

v3d_CDrvDinputInputMgr::v3d_CDrvDinputInputMgr() : m_clock(&SteadySeconds) {}

v3d_CDrvDinputInputMgr::~v3d_CDrvDinputInputMgr() = default;

void v3d_CDrvDinputInputMgr::Init(v3d_CUtilMsgHandler* handler, const v3d_CUtilStr& info, v3d_CCompFactoryDisp*,
                                  v3d_CUtilMemStack*, v3d_CUtilStorageMgr*, v3d_CDrvResMgr*, v3d_CDrvCtx* ctx,
                                  v3d_CFrmAdmin*, v3d_CUtilQlmChunk* settings) {
    bool ignoreErrors = false;
    bool attachedOnly = false;
    v3d_CUtilQlmExtract(handler, settings)
        .Get("no_keyboard_mouse", m_noKeyboardMouse, false)
        .Get("ignore_di_errors", ignoreErrors, false)
        .Get("attached_only", attachedOnly, false)
        .Get("reset_time_limit", m_resetTimeLimit, 0.0f)
        .Get("thread_period", m_threadPeriod, 0.0f)
        .Finish();
    m_env = new v3d_CDrvDinputEnv(handler, ignoreErrors);
    // The context doubles as the mark of an initialized manager. OnWndDestroyed clears it, so Init
    // can run again after that.
    if (m_ctx != nullptr) v3d_UtilMsgThrow(v3d_CDrvDinputError(kDrvDinputAlreadyInitialized));
    m_ctx = ctx;
    auto* win32 = dynamic_cast<v3d_CDrvWin32CtxInterf*>(ctx);
    if (win32 == nullptr) v3d_UtilMsgThrow(v3d_CDrvDinputError(kDrvDinputWrongContext));
    win32->AddListener(this);
    m_window = win32->GetWnd(handler, info);
    std::string error;
    m_inputStarted = platform::StartInput(error);
    // If the check only reports, Init goes on, and devices are still offered but hold no platform
    // device.
    if (!m_inputStarted)
        m_env->Check(platform::InputResult::Generic, "v3d_CDrvDinputInputMgr::Init DirectInput8Create");
    if (m_inputStarted) {
        m_padInstances.clear();
        m_padNames.clear();
        for (const platform::PadInfo& pad : platform::ListPads()) {
            m_padInstances.push_back(pad.instance);
            m_padNames.emplace_back(std::string_view(pad.name));
        }
    }
    m_keyboardOffered = false;
    m_mouseOffered = false;
    m_nextController = 0;
}

v3d_CUtilPtr<v3d_CDrvInputDev> v3d_CDrvDinputInputMgr::NextDevice() {
    if (!m_noKeyboardMouse && !m_keyboardOffered) {
        // The flag is set before the keyboard is made, so one whose constructor throws is not
        // offered again.
        m_keyboardOffered = true;
        v3d_CUtilPtr<v3d_CDrvDinputKeyboard> keyboard =
            new v3d_CDrvDinputKeyboard(m_env.Get(), m_ctx.Get(), m_window, m_inputStarted, m_resetTimeLimit, m_clock);
        m_keyboard = keyboard.Get();
        return keyboard;
    }
    if (!m_noKeyboardMouse && !m_mouseOffered) {
        m_mouseOffered = true;
        v3d_CUtilPtr<v3d_CDrvDinputMouse> mouse =
            new v3d_CDrvDinputMouse(m_env.Get(), m_ctx.Get(), m_window, m_inputStarted);
        m_mouse = mouse.Get();
        return mouse;
    }
    if (m_nextController >= static_cast<int>(m_padInstances.size())) return nullptr;
    // The number advances before the controller is made, so a pad that throws is passed over by
    // the next call. The second pad, if called "Pad", is named "dev1:Pad".
    const auto i = static_cast<std::size_t>(m_nextController++);
    const std::string name = "dev" + std::to_string(i) + ":" + std::string(m_padNames[i].View());
    v3d_CUtilPtr<v3d_CDrvDinputCtrl> ctrl = new v3d_CDrvDinputCtrl(
        m_env.Get(), m_ctx.Get(), m_window, m_inputStarted, m_threadPeriod, m_padInstances[i], v3d_CUtilStr(name));
    if (m_controllers.size() <= i) m_controllers.resize(i + 1);
    m_controllers[i] = ctrl.Get();
    return ctrl;
}

void v3d_CDrvDinputInputMgr::OnWndDestroyed() {
    // The pad lists are kept, so GetControllerCount still answers the number found by Init.
    m_keyboard = nullptr;
    m_mouse = nullptr;
    m_controllers.clear();
    m_inputStarted = false;
    m_ctx = nullptr;
    m_env = nullptr;
    m_window = v3d_DrvWnd::None;
    m_keyboardOffered = false;
    m_mouseOffered = false;
    m_nextController = 0;
}

bool v3d_CDrvDinputInputMgr::OnWndMsg(std::intptr_t& result, v3d_DrvWnd window, std::uint32_t message,
                                      std::uintptr_t wparam, std::intptr_t lparam) {
    // Characters that arrive before a keyboard has been made, or after it was forgotten, are
    // dropped.
    if (message == platform::WM_CHAR) {
        if (m_keyboard) m_keyboard->QueueChar(static_cast<int>(wparam));
    } else if (message == platform::WM_IME_COMPOSITION) {
        const platform::Window* source = platform::Window::FromHandle(static_cast<std::uintptr_t>(window));
        // The lparam is a set of flags. Only a message that carries a finished result string
        // yields characters; steps of an unfinished composition do not.
        if ((lparam & platform::GCS_RESULTSTR) != 0 && source != nullptr && m_keyboard) {
            for (char16_t unit : source->GetImeResult()) {
                // A zero unit ends the text, and whatever follows it is not queued.
                if (unit == 0) break;
                m_keyboard->QueueChar(unit);
            }
        }
    } else {
        return false;
    }
    // Both message kinds count as handled with result 0, even when no character was queued.
    result = 0;
    return true;
}
