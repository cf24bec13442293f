/// What the DirectInput driver and all its devices share: the message handler and the choice whether
/// failing device calls are errors or only information, and the error class of the driver.
///
/// The environment is counted: the driver and every device it made hold it. Its one check reports a
/// failed result as "DirectInput error: [0:][1] ([2])." under the key "drv_imp/directx/drv_di" followed by
/// the result as a signed decimal number, with the result in eight lowercase hexadecimal digits, its
/// symbolic name and the call that failed; as information with "ignore_di_errors", else as an error
/// (thrown without a handler). The caller goes on with whatever the failed call left. Main thread only:
/// the pad threads read devices without reporting.
#pragma once

#include <string_view>

#include "drv/interf/input_dev.h"
#include "platform/input_devices.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"

class v3d_CDrvDinputError : public v3d_CDrvInputError {
public:
    using v3d_CDrvInputError::v3d_CDrvInputError;
};

class v3d_CDrvDinputEnv : public v3d_CUtilPtrBase {
public:
    v3d_CDrvDinputEnv(v3d_CUtilMsgHandler* handler, bool ignoreErrors)
        : m_handler(handler), m_ignoreErrors(ignoreErrors) {}

    /// Nothing for a result that did not fail.
    void Check(platform::InputResult result, std::string_view call) const;

    v3d_CUtilMsgHandler* GetHandler() const { return m_handler.Get(); }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    bool m_ignoreErrors = false;
};
