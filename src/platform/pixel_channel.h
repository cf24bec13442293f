/// One colour channel of an uncompressed pixel, as a bit mask of the pixel's value, widened to 8 bits.
///
/// The scaling runs in 64 bits: a channel as wide as the whole 32-bit value would overflow 32.
#pragma once

#include <bit>
#include <cstdint>

namespace platform {

class PixelChannel {
public:
    constexpr PixelChannel() = default;
    constexpr explicit PixelChannel(std::uint32_t mask)
        : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0), m_max(mask ? mask >> m_shift : 0) {}

    constexpr bool IsPresent() const { return m_mask != 0; }
    constexpr std::uint32_t Mask() const { return m_mask; }

    /// The channel's bits of `value` as 0 to 255, rounded to the nearest; 0 for an absent channel.
    constexpr std::uint8_t Read(std::uint32_t value) const {
        if (m_mask == 0) return 0;
        return static_cast<std::uint8_t>((std::uint64_t((value & m_mask) >> m_shift) * 255 + m_max / 2) / m_max);
    }

private:
    std::uint32_t m_mask = 0;
    int m_shift = 0;
    std::uint32_t m_max = 0;
};

}  // namespace platform
