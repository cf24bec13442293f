// An evaluator that keeps every message its handler passes on, so that tests can see what a stream
// reported, with which class, key and arguments.
#pragma once

#include <typeindex>
#include <typeinfo>
#include <vector>

#include "util/base/msg_handler.h"

class MsgRecorder final : public v3d_CUtilMsgEval {
public:
    struct Entry {
        v3d_CUtilMsg msg;
        std::type_index type;
    };

    MsgRecorder() : m_handler(new v3d_CUtilMsgHandler) { Attach(m_handler.Get()); }

    void Flush() override {}
    void Idle() override {}
    void Info(const v3d_CUtilMsg& msg) override { infos.push_back({msg, typeid(msg)}); }
    void Error(const v3d_CUtilMsg& msg) override { errors.push_back({msg, typeid(msg)}); }
    void Fatal(const v3d_CUtilMsg& msg) override { Error(msg); }
    bool Poll(std::uint32_t) override { return false; }
    bool Probe(std::uint32_t) override { return false; }
    bool HasErrors() override { return !errors.empty(); }

    v3d_CUtilMsgHandler* Handler() const noexcept { return m_handler.Get(); }
    int ErrorCount() const noexcept { return static_cast<int>(errors.size()); }
    /// The key of the last error, or "" when there was none.
    v3d_CUtilStr LastCode() const { return errors.empty() ? v3d_CUtilStr() : errors.back().msg.m_Code; }

    std::vector<Entry> infos;
    std::vector<Entry> errors;

private:
    v3d_CUtilPtr<v3d_CUtilMsgHandler> m_handler;
};
