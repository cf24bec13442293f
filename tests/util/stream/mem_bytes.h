// Memory streams filled from, and read out as, lists of byte values: the plain neighbours of tests
// that look at the bytes a function writes or reads.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "util/stream/mem_stream.h"

using ByteList = std::vector<int>;

/// A memory stream holding the bytes, at position 0.
inline v3d_CUtilPtr<v3d_CUtilMemStream> MemStreamOf(const ByteList& bytes, v3d_CUtilMsgHandler* handler = nullptr) {
    v3d_CUtilPtr<v3d_CUtilMemStream> s = new v3d_CUtilMemStream(handler, "test", "mem");
    for (int b : bytes) {
        const auto byte = static_cast<std::uint8_t>(b);
        s->Write(1, &byte);
    }
    s->SetPos(0);
    return s;
}

inline v3d_CUtilPtr<v3d_CUtilMemStream> MemStreamOf(std::string_view text, v3d_CUtilMsgHandler* handler = nullptr) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return MemStreamOf(ByteList(bytes, bytes + text.size()), handler);
}

inline ByteList BytesOf(const v3d_CUtilMemStream& s) {
    const auto data = s.GetData();
    return ByteList(data.begin(), data.end());
}
