// The inner bytes that a checked stream stores for a payload, for tests that read back, damage or
// compare what a checked stream wrote.
#pragma once

#include <cstdint>
#include <vector>

#include "util/stream/checked_stream.h"
#include "util/stream/mem_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

/// The inner bytes that a checked stream of that block size stores for the payload.
inline Bytes CheckedStore(const Bytes& payload, int blockSize) {
    v3d_CUtilPtr<v3d_CUtilMemStream> inner = new v3d_CUtilMemStream(nullptr, "", "inner");
    v3d_CLibStreamChecked checked("", "", inner.Get(), blockSize);
    checked.Write(static_cast<int>(payload.size()), payload.data());
    checked.Close();
    const auto data = inner->GetData();
    return Bytes(data.begin(), data.end());
}

}  // namespace
