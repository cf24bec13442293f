// An evaluator that keeps every message it receives, for tests of code that reports.
#pragma once

#include <vector>

#include "util/base/msg_handler.h"

// Private to each test file: tests/util/stream has a recorder of the same name in the same program.
namespace {

class MsgRecorder final : public v3d_CUtilMsgEval {
public:
    explicit MsgRecorder(v3d_CUtilMsgHandler& handler) { Attach(&handler); }

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override { infos.push_back(msg); }
    void Error(const v3d_CUtilMsg& msg) override { errors.push_back(msg); }
    void Fatal(const v3d_CUtilMsg& msg) override { errors.push_back(msg); }
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    bool HasErrors() override { return !errors.empty(); }

    std::vector<v3d_CUtilMsg> infos;
    std::vector<v3d_CUtilMsg> errors;
};

}  // namespace
