/// The guarded device call: the one way the Direct3D driver calls the graphics device, so that a call
/// can be traced, can never throw into the driver, and reports its failure with its place and the name
/// of its result code.
///
///     v3d_DrvD3dCall(m_trace, "SetRenderState", [&] { return device->SetRenderState(state, value); });
///
/// With the setting "log_dx_calls" every call is announced before and after, as information. An
/// exception out of the call is reported and the call counts as returning 0; a failing result code is
/// reported as an error of class `v3d_CDrvDxError` whose key ends in the code. Reports go to the trace
/// record's handler; without one nothing is reported and nothing is thrown. The caller always goes on.
/// The place of a call is the driver's source name and the line of the call.
#pragma once

#include <exception>
#include <string_view>
#include <type_traits>

#include "platform/gpu/d3d9_types.h"
#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"

/// The message class of the driver's own errors and of failing device calls.
class v3d_CDrvDxError : public v3d_CUtilMsg {
public:
    using v3d_CUtilMsg::v3d_CUtilMsg;
};

/// Where and how device calls are reported; copied by value into every object that calls the device
/// on its own.
struct v3d_CDrvD3dTrace {
    v3d_CUtilPtr<v3d_CUtilMsgHandler> handler;
    /// "log_dx_calls": announce every call and its result.
    bool logCalls = false;
};

inline constexpr v3d_UtilMsgDef kDrvD3dCallBegin{"drv_imp/directx/drv_d3d.CallBegin", "Direct3D: Calling \"[0]\"."};
inline constexpr v3d_UtilMsgDef kDrvD3dCallEndResult{"drv_imp/directx/drv_d3d.CallEnd_dxresult",
                                                     "Direct3D: Call \"[0]\" returned [1] \"[2]\"."};
inline constexpr v3d_UtilMsgDef kDrvD3dCallEnd{"drv_imp/directx/drv_d3d.CallEnd", "Direct3D: Call \"[0]\" returned. "};
inline constexpr v3d_UtilMsgDef kDrvD3dCatch{"drv_imp/directx/drv_d3d.catch",
                                             "Direct3D: Call \"[0]\" raised an exception: [#1]"};
/// The key gets the result code appended, in eight hexadecimal digits.
inline constexpr v3d_UtilMsgDef kDrvD3dError{"drv_imp/directx/drv_d3d.dxerror.",
                                             "Direct3D: Call \"[0]\" returned error [1] \"[2]\"."};

/// The symbolic name of a result code, "UNKNOWN" for a code without one.
std::string_view v3d_DrvD3dResultName(platform::gpu::HRESULT result);
/// "0x" and eight lower-case hexadecimal digits.
v3d_CUtilStr v3d_DrvD3dResultHex(platform::gpu::HRESULT result);

void v3d_DrvD3dTraceCallBegin(const v3d_CDrvD3dTrace& trace, std::string_view call, int line);
void v3d_DrvD3dTraceCatch(const v3d_CDrvD3dTrace& trace, std::string_view call, int line, std::string_view what);
void v3d_DrvD3dTraceCallEndResult(const v3d_CDrvD3dTrace& trace, std::string_view call, int line,
                                  platform::gpu::HRESULT result);
void v3d_DrvD3dTraceCallEnd(const v3d_CDrvD3dTrace& trace, std::string_view call, int line);
/// Reports a failing result; nothing for a succeeding one.
void v3d_DrvD3dTraceError(const v3d_CDrvD3dTrace& trace, std::string_view call, int line,
                          platform::gpu::HRESULT result);

namespace v3d_DrvD3dCallDetail {

/// The body's result; a value-initialised result after an exception.
template <class F>
auto RunGuarded(const v3d_CDrvD3dTrace& trace, std::string_view call, int line, F& body) {
    using R = std::invoke_result_t<F&>;
    try {
        return body();
    } catch (const std::exception& e) {
        v3d_DrvD3dTraceCatch(trace, call, line, e.what());
    } catch (...) {
        v3d_DrvD3dTraceCatch(trace, call, line, "unknown");
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace v3d_DrvD3dCallDetail

/// Runs the call guarded and traced and answers its result.
template <class F>
auto v3d_DrvD3dCall(const v3d_CDrvD3dTrace& trace, std::string_view call, F&& body, int line = __builtin_LINE()) {
    using R = std::invoke_result_t<F&>;
    if (trace.logCalls) v3d_DrvD3dTraceCallBegin(trace, call, line);
    if constexpr (std::is_void_v<R>) {
        v3d_DrvD3dCallDetail::RunGuarded(trace, call, line, body);
        if (trace.logCalls) v3d_DrvD3dTraceCallEnd(trace, call, line);
    } else {
        const R result = v3d_DrvD3dCallDetail::RunGuarded(trace, call, line, body);
        if constexpr (std::is_same_v<R, platform::gpu::HRESULT>) {
            if (trace.logCalls) v3d_DrvD3dTraceCallEndResult(trace, call, line, result);
            if (platform::gpu::FAILED(result)) v3d_DrvD3dTraceError(trace, call, line, result);
        } else if (trace.logCalls) {
            v3d_DrvD3dTraceCallEnd(trace, call, line);
        }
        return result;
    }
}
