/*
 * Turns a failed device result into a driver message and sends it as information or as an error.
 */
#include "drv/dinput/env.h"

#include <cstdio>
#include <string>

void v3d_CDrvDinputEnv::Check(platform::InputResult result, std::string_view call) const {
    if (!platform::Failed(result)) return;
    const auto code = static_cast<std::int32_t>(result);
    // Eight digits and the terminator. A code of 0x80004005 gives "80004005" here and -2147467259
    // in the key.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(code));
    v3d_CDrvDinputError error(v3d_CUtilStr(("drv_imp/directx/drv_di" + std::to_string(code)).c_str()),
                              "DirectInput error: [0:][1] ([2]).");
    error.AddArg(hex);
    error.AddArg(platform::InputResultName(code));
    error.AddArg(call);
    if (m_ignoreErrors) {
        v3d_UtilMsgInfo(m_handler.Get(), error);
    } else {
        v3d_UtilMsgError(m_handler.Get(), error);
    }
}
