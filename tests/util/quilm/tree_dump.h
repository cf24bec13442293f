// A compact, independent picture of a Quilm tree for comparisons in tests: each field as its name
// and its values in parentheses (ints plain, floats with "f", strings quoted, sub-chunks in braces),
// fields separated by blanks. Null slots show as "~".
#pragma once

#include <sstream>
#include <string>
#include <utility>

#include "util/quilm/tree.h"

inline std::string DumpChunk(const v3d_CUtilQlmChunk* chunk) {
    if (chunk == nullptr) return "~";
    std::ostringstream out;
    out.precision(9);
    bool firstField = true;
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) {
        if (!firstField) out << ' ';
        firstField = false;
        if (field.Get() == nullptr) {
            out << '~';
            continue;
        }
        out << field->m_Name.View() << '(';
        const char* sep = "";
        for (const int v : field->m_Ints) out << std::exchange(sep, " ") << v;
        for (const float v : field->m_Floats) out << std::exchange(sep, " ") << v << 'f';
        for (const v3d_CUtilStr& v : field->m_Strs) out << std::exchange(sep, " ") << '"' << v.View() << '"';
        for (const v3d_CUtilQlmChunkPtr& v : field->m_Chunks)
            out << std::exchange(sep, " ") << '{' << DumpChunk(v.Get()) << '}';
        out << ')';
    }
    return out.str();
}

/// Every info of the tree below the root, in walk order, one per line.
inline void CollectInfos(const v3d_CUtilQlmChunk* chunk, std::string& out) {
    if (chunk == nullptr) return;
    for (const v3d_CUtilQlmFieldPtr& field : chunk->m_Fields) {
        if (field.Get() == nullptr) continue;
        out += field->m_Info.View();
        out += '\n';
        for (const v3d_CUtilQlmChunkPtr& sub : field->m_Chunks) {
            if (sub.Get() == nullptr) continue;
            out += sub->m_Info.View();
            out += '\n';
            CollectInfos(sub.Get(), out);
        }
    }
}
