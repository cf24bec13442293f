/// A message handler for benchmarks that counts the errors reported to it and keeps the first one, so
/// that a benchmark can fail when the code it measures reports instead of doing its work. Programs that
/// include it link the foundation library (vorak_util).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "util/base/msg.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"

namespace bench {

class ReportCounter final : public v3d_CUtilMsgEval {
public:
    ReportCounter() : m_handler(new v3d_CUtilMsgHandler) { Attach(m_handler.Get()); }

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg&) override {}
    void Error(const v3d_CUtilMsg& msg) override {
        if (m_errors++ == 0) m_first = std::string(msg.FormatText().View());
    }
    void Fatal(const v3d_CUtilMsg& msg) override { Error(msg); }
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    bool HasErrors() override { return m_errors > 0; }

    v3d_CUtilMsgHandler* Handler() const noexcept { return m_handler.Get(); }
    int GetErrorCount() const noexcept { return m_errors; }

    /// Marks the benchmark as failed, with the first error, when anything was reported; answers
    /// whether it did.
    bool FailOnErrors(benchmark::State& state) const {
        if (m_errors == 0 || state.error_occurred()) return m_errors > 0;
        const std::string text = std::to_string(m_errors) + " errors reported, the first: " + m_first;
        state.SkipWithError(text.c_str());
        return true;
    }

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
    int m_errors = 0;
    std::string m_first;
};

}  // namespace bench
