// A state command sink for tests: writes every command it receives down as one line of text, with
// its arguments, so that a test can compare what reached a stage with what it expected.
//
// Lines read "Name arg arg ...": ints and floats as numbers, bools as 1 or 0, texts in double quotes,
// vectors as (x,y,z), transforms as (x,y,z|x,y,z,w), byte spans as [hex bytes] and ready objects as
// obj or null. `GetPosAlias` is recorded too and answers `posAliasAnswer`.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "eng/interf/emp_base.h"

namespace {

inline std::string EmpText(int v) {
    return std::to_string(v);
}
inline std::string EmpText(bool v) {
    return v ? "1" : "0";
}
inline std::string EmpText(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
inline std::string EmpText(const v3d_CUtilStr& v) {
    return "\"" + std::string(v.View()) + "\"";
}
inline std::string EmpText(const v3d_EngVec3f& v) {
    return "(" + EmpText(v.x) + "," + EmpText(v.y) + "," + EmpText(v.z) + ")";
}
inline std::string EmpText(const v3d_EngTranslQuatf& t) {
    return "(" + EmpText(t.t.x) + "," + EmpText(t.t.y) + "," + EmpText(t.t.z) + "|" + EmpText(t.q.x) + "," +
           EmpText(t.q.y) + "," + EmpText(t.q.z) + "," + EmpText(t.q.w) + ")";
}
inline std::string EmpText(std::span<const std::byte> data) {
    std::string out = "[";
    for (std::byte b : data) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%s%02x", out.size() > 1 ? " " : "", static_cast<unsigned>(b));
        out += hex;
    }
    return out + "]";
}
template <class T>
std::string EmpText(T* object) {
    return object != nullptr ? "obj" : "null";
}

template <class... A>
std::string EmpLine(const char* name, const A&... args) {
    std::string line = name;
    ((line += " " + EmpText(args)), ...);
    return line;
}

// The recorder's answer to a value operation; nothing for a command.
template <class R>
R EmpAnswer(int value) {
    if constexpr (!std::is_void_v<R>) return static_cast<R>(value);
}

class EmpRecorder : public v3d_CEngEmpBase {
public:
#define V3D_TEST_EMP_RECORD(name, code, R, params, args, kinds)                  \
    R name params override {                                                     \
        lines.push_back(EmpLine V3D_ENG_EMP_PREPEND(#name, args));               \
        if (journal != nullptr) journal->push_back(label + ": " + lines.back()); \
        return EmpAnswer<R>(posAliasAnswer);                                     \
    }
    V3D_ENG_EMP_ALL_COMMANDS(V3D_TEST_EMP_RECORD)
#undef V3D_TEST_EMP_RECORD

    std::vector<std::string> lines;
    int posAliasAnswer = 0;
    // When set, every line is also written here after `label`, so that the order of commands across
    // several recorders shows.
    std::vector<std::string>* journal = nullptr;
    std::string label = "recorder";
};

}  // namespace
