/*
 * Folds a stretch of a stream into a running checksum through a fixed buffer, so that memory use
 * does not grow with the packet.
 */
#include "eng/link/link_checksum.h"

#include <algorithm>
#include <array>
#include <span>

#include "eng/emp/block_checksum.h"
#include "util/stream/stream.h"
#include "util/stream/stream_value.h"

std::uint32_t v3d_EngLinkChecksum(std::uint32_t start, v3d_CUtilStream& stream, std::int64_t length) {
    std::array<std::uint8_t, 1024> piece;
    std::uint32_t value = start;
    while (length > 0) {
        // The last piece may be short: 2500 bytes are folded as 1024, 1024 and 452.
        const int n = static_cast<int>(std::min<std::int64_t>(length, static_cast<std::int64_t>(piece.size())));
        stream.Read(n, piece.data());
        value = EngEmp_ChecksumFold(value, std::span(piece.data(), static_cast<std::size_t>(n)));
        length -= n;
    }
    return value;
}

std::uint32_t v3d_EngLinkReadChecksum(v3d_CUtilStream* stream) {
    if (stream == nullptr) return 0;
    stream->SetPos(0);
    return v3d_UtilStreamReadU32BE(*stream);
}
