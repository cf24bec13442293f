/// The checksum of link packets and the stored checksum at the front of a checksummed stream.
///
/// Both use the engine's one block checksum (eng/emp/block_checksum.h), so that link packets and
/// reference state resources agree on its constants; the links always start it at 0. Nothing here
/// reports: a stream that ends early reports through its own error, and its zero fill is folded in.
#pragma once

#include <cstdint>

class v3d_CUtilStream;

/// The block checksum, begun at start, of the next length bytes of the stream, which is left length
/// bytes further on; start itself for a length of 0 or less.
std::uint32_t v3d_EngLinkChecksum(std::uint32_t start, v3d_CUtilStream& stream, std::int64_t length);
/// The first 32-bit big-endian value of the stream, read from position 0 (the position ends at 4); 0
/// for null.
std::uint32_t v3d_EngLinkReadChecksum(v3d_CUtilStream* stream);
