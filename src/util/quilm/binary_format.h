/// The byte layout of the Quilm binary form, shared by its writer and its reader.
///
/// A stream is the tag "vorak3d_quilm_binary" and the version "2x4", each with a zero byte, then the
/// root chunk record and nothing after it. A chunk record is a field count and the fields; a field
/// record is the name, a kinds byte, the counts the kinds byte asks for, then the ints (each the
/// difference to the one before, wrapping), the floats (IEEE singles, big-endian), the strings and
/// the sub-chunks. Counts and ints are compact ints (signed LEB128, 1 to 5 bytes from the writer).
/// Every string, name or value, is written once with a zero byte and afterwards referred to by its
/// distance from the end of a table that writer and reader build in step.
///
/// Nothing here fails: the encoder writes into a buffer the caller sizes, the decoder of the reader
/// lives with its input (util/quilm/binary_input.h).
#pragma once

#include <cstdint>
#include <string_view>

#include "util/base/msg.h"

inline constexpr std::string_view v3d_UtilQlmBinaryTag{"vorak3d_quilm_binary"};
inline constexpr std::string_view v3d_UtilQlmBinaryVersion{"2x4"};
/// The tag's bytes with their zero byte: where the version begins.
inline constexpr int v3d_UtilQlmBinaryTagSize = static_cast<int>(v3d_UtilQlmBinaryTag.size()) + 1;

/// The kinds byte: one 2-bit group per kind, lowest bits first, in kind order (0 ints, 1 floats,
/// 2 strings, 3 sub-chunks). A group with both bits set is invalid.
inline constexpr int v3d_UtilQlmKindCount = 4;
/// Exactly one value of the kind follows.
constexpr std::uint8_t v3d_UtilQlmKindOne(int kind) noexcept {
    return static_cast<std::uint8_t>(1u << (2 * kind));
}
/// A count of the kind's values follows the kinds byte.
constexpr std::uint8_t v3d_UtilQlmKindCounted(int kind) noexcept {
    return static_cast<std::uint8_t>(2u << (2 * kind));
}

/// The longest compact int the writer produces.
inline constexpr int v3d_UtilQlmCompactMaxSize = 5;

/// Writes the shortest compact form of the value at out and answers its size (1 to 5).
inline int v3d_UtilQlmEncodeCompact(std::uint8_t* out, std::int32_t value) noexcept {
    int n = 0;
    while (value < -64 || value >= 64) {
        out[n++] = static_cast<std::uint8_t>((value & 0x7F) | 0x80);
        value >>= 7;  // arithmetic: the sign is kept
    }
    out[n++] = static_cast<std::uint8_t>(value & 0x7F);
    return n;
}

/// Reported by the reader when its stream closed under it, and by the writer when its target did.
inline constexpr v3d_UtilMsgDef v3d_UtilQlmBinaryStreamInvalid{"util/quilm/util_qlm_binary.stream_invalid",
                                                               "[0:]Binary quilm stream \"[1]\" is invalid."};
/// Reported by the writer for a float that is not finite, which it writes as 0.0; a caller that can live
/// with the zero tells this report from the others by its code.
inline constexpr v3d_UtilMsgDef v3d_UtilQlmBinaryFloatNotFinite{
    "util/quilm/util_qlm_binaryseq.float_not_finite", "[0:]Tried to write infinite float value, writing zero instead."};
