// Texts of every call parameter kind, and an answer of every result type, for test actors that write
// down the calls they get and answer each value call with a value that no default equals.
#pragma once

#include <sstream>
#include <string>
#include <type_traits>

#include "frm/actor/actor.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

namespace {

// Texts of every parameter kind, so that a call can be written down with its values.
inline std::string Text(int v) {
    return std::to_string(v);
}
inline std::string Text(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
inline std::string Text(const v3d_CUtilStr& v) {
    return std::string(v.View());
}
inline std::string Text(const void* p) {
    return p != nullptr ? "ptr" : "null";
}
inline std::string Text(const v3d_FrmVec3f& v) {
    return Text(v.x) + "," + Text(v.y) + "," + Text(v.z);
}
inline std::string Text(const v3d_FrmVec4f& v) {
    return Text(v.x) + "," + Text(v.y) + "," + Text(v.z) + "," + Text(v.w);
}
inline std::string Text(const v3d_FrmQuatf& q) {
    return Text(q.x) + "," + Text(q.y) + "," + Text(q.z) + "," + Text(q.w);
}
inline std::string Text(const v3d_FrmTranslQuatf& t) {
    return Text(t.t) + "|" + Text(t.q);
}
inline std::string Text(const v3d_FrmMat3x3f& m) {
    return Text(m.m[0]) + ".." + Text(m.m[8]);
}
inline std::string Text(const v3d_FrmMat4x4f& m) {
    return Text(m.m[0]) + ".." + Text(m.m[15]);
}
template <class... A>
std::string Params(const A&... args) {
    std::string out;
    ((out += " " + Text(args)), ...);
    return out;
}

inline v3d_CUtilQlmChunkPtr& AnswerChunk() {
    static v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
    return chunk;
}

// An answer of each result type that no default equals.
template <class R>
R CallAnswer() {
    if constexpr (std::is_same_v<R, int>)
        return 7;
    else if constexpr (std::is_same_v<R, float>)
        return 2.5f;
    else if constexpr (std::is_same_v<R, v3d_CUtilStr>)
        return "seven";
    else if constexpr (std::is_same_v<R, v3d_CUtilQlmChunkPtr>)
        return AnswerChunk();
    else if constexpr (std::is_same_v<R, v3d_FrmVec3f>)
        return {1, 2, 3};
    else if constexpr (std::is_same_v<R, v3d_FrmVec4f>)
        return {1, 2, 3, 4};
    else if constexpr (std::is_same_v<R, v3d_FrmQuatf>)
        return {0, 0, 0, 1};
    else if constexpr (std::is_same_v<R, v3d_FrmTranslQuatf>)
        return {{5, 6, 7}, {0, 0, 1, 0}};
    else if constexpr (std::is_same_v<R, v3d_FrmMat3x3f>)
        return v3d_FrmMat3x3f::Identity();
    else if constexpr (std::is_same_v<R, v3d_FrmMat4x4f>)
        return v3d_FrmMat4x4f::Identity();
    else if constexpr (!std::is_void_v<R>)
        return R{};
}

}  // namespace
