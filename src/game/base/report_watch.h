/// A message handler of its own for one operation, which learns whether the operation reported an error
/// while every report still reaches the caller's handler: errors as errors, or, where a failure is an
/// expected answer (a missing file), all as information. Lives on the stack for the length of the
/// operation; holds the caller's handler (counted, null allowed: the reports then go nowhere). An error
/// of the one message that the caller names a warning is passed on as information and fails nothing.
#pragma once

#include <cstdint>

#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"

namespace base {

class ReportWatch final : public v3d_CUtilMsgEval {
public:
    enum class Errors { AsErrors, AsInfo };

    explicit ReportWatch(v3d_CUtilMsgHandler* forward, Errors errors = Errors::AsErrors,
                         const v3d_UtilMsgDef* warning = nullptr);

    /// The handler to give the operation.
    v3d_CUtilMsgHandler* Handler() const noexcept { return m_local.Get(); }
    /// An error was reported through `Handler`.
    bool Failed() const noexcept { return m_failed; }

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override;
    void Error(const v3d_CUtilMsg& msg) override;
    void Fatal(const v3d_CUtilMsg& msg) override { Error(msg); }
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    bool HasErrors() override { return m_failed; }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_local;
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_forward;
    Errors m_errors;
    const v3d_UtilMsgDef* m_warning;
    bool m_failed = false;
};

}  // namespace base
