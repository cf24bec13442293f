// What every fuzz target shares: the input as bytes and as a stream, and a handler that takes every
// report, so that a reader's refusals are answers, not failures. A target fails only by a crash, a
// sanitizer report, a leak, a hang or an exception other than a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/byte_stream.h"
#include "util/base/ptr.h"
#include "util/stream/msg_recorder.h"

inline std::span<const std::uint8_t> FuzzBytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}

inline v3d_CUtilPtr<ByteStream> FuzzStream(const std::uint8_t* data, std::size_t size, v3d_CUtilMsgHandler* handler) {
    return new ByteStream(FuzzBytes(data, size), handler);
}
