/// Colours as one 32-bit word of four bytes, the first component in the lowest byte, and back as
/// four floats in 0..1. Nothing fails.
#pragma once

#include <cstdint>
#include <span>

/// a + (b << 8) + (c << 16) + (d << 24).
constexpr std::uint32_t v3d_UtilPackU8x4(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) noexcept {
    return std::uint32_t{a} | std::uint32_t{b} << 8 | std::uint32_t{c} << 16 | std::uint32_t{d} << 24;
}

/// Byte i of the word (lowest first) times the float 1/255, so 255 gives exactly 1.
inline void v3d_UtilUnpackColor(std::span<float, 4> out, std::uint32_t packed) noexcept {
    constexpr float kByteScale = 1.0f / 255.0f;
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<float>(packed >> (8 * i) & 0xFFu) * kByteScale;
}
