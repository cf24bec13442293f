/*
 * Folds bytes into a running 32-bit value, from memory or from a stream piece by piece, both
 * through the one fold loop.
 */
#include "eng/emp/block_checksum.h"

#include <algorithm>
#include <array>

#include "util/stream/stream.h"

std::uint32_t EngEmp_ChecksumFold(std::uint32_t value, std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) {
        // Sign extension comes first: byte 0xFF counts as -1 and adds 0x9E3779B8.
        const auto signedByte = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(b)));
        value = value * v3d_EngEmpChecksumMul + (signedByte + v3d_EngEmpChecksumAdd);
    }
    return value;
}

std::uint32_t EngEmp_StreamChecksum(v3d_CUtilStream& stream, std::int64_t count) {
    std::array<std::uint8_t, 1024> piece;
    std::uint32_t value = v3d_EngEmpChecksumStart;
    while (count > 0) {
        const int n = static_cast<int>(std::min<std::int64_t>(count, static_cast<std::int64_t>(piece.size())));
        stream.Read(n, piece.data());
        // Carrying value over makes the result independent of the piece size.
        value = EngEmp_ChecksumFold(value, std::span(piece.data(), static_cast<std::size_t>(n)));
        count -= n;
    }
    return value;
}
