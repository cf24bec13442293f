// The reports a recorder received, each reduced to what Quilm tests compare: the case of its key
// (the part after the last dot) and its arguments, joined by blanks, as in "field_unknown p4 q".
#pragma once

#include <string>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "util/quilm/tree.h"
#include "util/stream/msg_recorder.h"

inline std::string ReportLine(const v3d_CUtilMsg& msg) {
    const std::string code(msg.m_Code.View());
    std::string out = code.substr(code.rfind('.') + 1);
    for (int i = 0; i < msg.GetArgCount(); ++i) out += " " + std::string(msg.GetArg(i).View());
    return out;
}

/// Also checks that each was reported as a Quilm error.
inline std::vector<std::string> ReportLines(const MsgRecorder& rec) {
    std::vector<std::string> out;
    for (const MsgRecorder::Entry& e : rec.errors) {
        EXPECT_EQ(e.type, std::type_index(typeid(v3d_CUtilQlmError))) << ReportLine(e.msg);
        out.push_back(ReportLine(e.msg));
    }
    return out;
}
