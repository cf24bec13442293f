/// Integers to and from bytes in a fixed order, for the binary formats of the engine.
///
/// Big-endian puts the most significant byte first; little-endian (the machine order of every format
/// here) the least significant. Each function reads or writes exactly the bytes its name says; the
/// caller provides them. Nothing fails.
#pragma once

#include <cstdint>

constexpr std::uint16_t v3d_UtilDecodeU16BE(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
constexpr std::uint16_t v3d_UtilDecodeU16LE(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
constexpr std::uint32_t v3d_UtilDecodeU32BE(const std::uint8_t* p) noexcept {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
constexpr std::uint32_t v3d_UtilDecodeU32LE(const std::uint8_t* p) noexcept {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
constexpr std::uint64_t v3d_UtilDecodeU64BE(const std::uint8_t* p) noexcept {
    return std::uint64_t{v3d_UtilDecodeU32BE(p)} << 32 | v3d_UtilDecodeU32BE(p + 4);
}

constexpr void v3d_UtilEncodeU16BE(std::uint8_t* p, std::uint16_t v) noexcept {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
constexpr void v3d_UtilEncodeU16LE(std::uint8_t* p, std::uint16_t v) noexcept {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void v3d_UtilEncodeU32BE(std::uint8_t* p, std::uint32_t v) noexcept {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
constexpr void v3d_UtilEncodeU32LE(std::uint8_t* p, std::uint32_t v) noexcept {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
constexpr void v3d_UtilEncodeU64BE(std::uint8_t* p, std::uint64_t v) noexcept {
    v3d_UtilEncodeU32BE(p, static_cast<std::uint32_t>(v >> 32));
    v3d_UtilEncodeU32BE(p + 4, static_cast<std::uint32_t>(v));
}
