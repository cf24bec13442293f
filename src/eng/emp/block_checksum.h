/// The engine's 32-bit block checksum, which protects reference state resources and link packets:
/// writer and checker of either use these functions, so the constants below are fixed once for both.
///
/// The running value starts at `v3d_EngEmpChecksumStart`; each byte, taken as a signed 8-bit value,
/// is folded in as value = value x `v3d_EngEmpChecksumMul` + (byte + `v3d_EngEmpChecksumAdd`), all
/// modulo 2^32. The multiplier is odd, so every fold is one-to-one in the running value and a change
/// of any single byte always changes the result. Nothing here fails; a stream that ends early reports
/// through its own error and its zero fill is folded in.
#pragma once

#include <cstdint>
#include <span>

class v3d_CUtilStream;

inline constexpr std::uint32_t v3d_EngEmpChecksumStart = 0x811C9DC5u;
inline constexpr std::uint32_t v3d_EngEmpChecksumMul = 0x01000193u;
inline constexpr std::uint32_t v3d_EngEmpChecksumAdd = 0x9E3779B9u;

/// value with the bytes folded in; start with `v3d_EngEmpChecksumStart`.
std::uint32_t EngEmp_ChecksumFold(std::uint32_t value, std::span<const std::uint8_t> bytes);
/// The checksum of the bytes alone.
inline std::uint32_t EngEmp_Checksum(std::span<const std::uint8_t> bytes) {
    return EngEmp_ChecksumFold(v3d_EngEmpChecksumStart, bytes);
}
/// The checksum of the next count bytes of the stream, read in pieces of 1024 bytes; the stream is
/// left behind them.
std::uint32_t EngEmp_StreamChecksum(v3d_CUtilStream& stream, std::int64_t count);
