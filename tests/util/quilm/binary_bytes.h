// Bytes of the Quilm binary form written out by hand, and a walk that turns whatever a sequential
// reader yields into one line of text, for the binary reader and writer tests.
//
// The walk reads like the tree walk does: the remaining counts first, then every value in kind order,
// ints and floats with one array read each. Its text: a chunk is "{" fields "}", a field its name and
// its values " i7", " f1.5", " s'x'" and sub-chunks " {...}".
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "util/quilm/seq.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes QlmBinHeader() {
    const std::string_view text(
        "vorak3d_quilm_binary\0"
        "2x4\0",
        25);
    return Bytes(text.begin(), text.end());
}

/// The header followed by the given bytes.
inline Bytes QlmBin(std::initializer_list<int> body) {
    Bytes bytes = QlmBinHeader();
    for (int b : body) bytes.push_back(static_cast<std::uint8_t>(b));
    return bytes;
}

inline void QlmDumpChunk(v3d_CUtilQlmSeqRead& reader, std::string& out) {
    out += '{';
    const int fields = reader.GetRemainField();
    for (int i = 0; i < fields; ++i) {
        if (i > 0) out += ' ';
        out += reader.BeginField().View();
        std::vector<int> ints(static_cast<std::size_t>(std::max(reader.GetRemainInt(), 0)));
        reader.ReadIntArray(ints);
        for (int v : ints) out += " i" + std::to_string(v);
        std::vector<float> floats(static_cast<std::size_t>(std::max(reader.GetRemainFloat(), 0)));
        reader.ReadFloatArray(floats);
        for (float f : floats) {
            char text[32];
            std::snprintf(text, sizeof text, " f%.9g", static_cast<double>(f));
            out += text;
        }
        for (int n = reader.GetRemainStr(); n > 0; --n) out += " s'" + std::string(reader.ReadStr().View()) + "'";
        for (int n = reader.GetRemainChunk(); n > 0; --n) {
            reader.BeginChunk();
            out += ' ';
            QlmDumpChunk(reader, out);
            reader.EndChunk();
        }
        reader.EndField();
    }
    out += '}';
}

/// Everything the reader yields from where it stands, then `Finish`.
inline std::string QlmDump(v3d_CUtilQlmSeqRead& reader) {
    std::string out;
    QlmDumpChunk(reader, out);
    reader.Finish();
    return out;
}
