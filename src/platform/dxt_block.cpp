/*
 * Decodes a block in two steps: it builds a small palette from the stored endpoints, then looks up
 * each pixel by a packed index. Colour is decoded first for every kind, and DXT3 and DXT5 then
 * overwrite the alpha. Multi-byte values are assembled low byte first, so the result does not
 * depend on the processor's byte order.
 */
#include "platform/dxt_block.h"

namespace platform {

namespace {

std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

DxtPixel Expand565(std::uint16_t c) {
    const int r = (c >> 11) & 0x1F;
    const int g = (c >> 5) & 0x3F;
    const int b = c & 0x1F;
    DxtPixel out;
    // The top bits are repeated in the empty low bits so that the full range is reached: 31 gives
    // 248 | 7 = 255, and 0 stays 0.
    out.r = static_cast<std::uint8_t>((r << 3) | (r >> 2));
    out.g = static_cast<std::uint8_t>((g << 2) | (g >> 4));
    out.b = static_cast<std::uint8_t>((b << 3) | (b >> 2));
    return out;
}

/// (wa a + wb b) / div, rounded; div is wa + wb.
std::uint8_t Mix(int a, int b, int wa, int wb, int div) {
    // Adding half the divisor rounds to nearest: 0 and 100 weighted 1 and 2 give (200 + 1) / 3 =
    // 67.
    return static_cast<std::uint8_t>((wa * a + wb * b + div / 2) / div);
}

DxtPixel MixColour(DxtPixel c0, DxtPixel c1, int w0, int w1, int div) {
    DxtPixel out;
    out.r = Mix(c0.r, c1.r, w0, w1, div);
    out.g = Mix(c0.g, c1.g, w0, w1, div);
    out.b = Mix(c0.b, c1.b, w0, w1, div);
    return out;
}

/// The four colours of a colour block; the three-colour mode (with transparent black) only for DXT1.
std::array<DxtPixel, 4> ColourPalette(const std::uint8_t* block, bool allowThreeColour) {
    const std::uint16_t e0 = Read16(block);
    const std::uint16_t e1 = Read16(block + 2);
    std::array<DxtPixel, 4> palette{Expand565(e0), Expand565(e1), {}, {}};
    // The raw 16-bit values are compared, before expansion; equal endpoints in DXT1 take the
    // three-colour branch.
    if (e0 > e1 || !allowThreeColour) {
        palette[2] = MixColour(palette[0], palette[1], 2, 1, 3);
        palette[3] = MixColour(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = MixColour(palette[0], palette[1], 1, 1, 2);
        palette[3] = DxtPixel{0, 0, 0, 0};
    }
    return palette;
}

std::array<std::uint8_t, 8> AlphaPalette(const std::uint8_t* block) {
    const int a0 = block[0];
    const int a1 = block[1];
    std::array<std::uint8_t, 8> palette{static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
    if (a0 > a1) {
        // Entries 2 to 7 step from a0 towards a1: with 255 and 0, entry 2 is (6 * 255 + 3) / 7 =
        // 219.
        for (int i = 1; i <= 6; ++i) palette[1 + i] = Mix(a0, a1, 7 - i, i, 7);
    } else {
        // Equal levels also come here: four steps between the ends, then fixed 0 and 255.
        for (int i = 1; i <= 4; ++i) palette[1 + i] = Mix(a0, a1, 5 - i, i, 5);
        palette[6] = 0;
        palette[7] = 255;
    }
    return palette;
}

}  // namespace

std::array<DxtPixel, 16> DecodeDxtBlock(DxtKind kind, const std::uint8_t* block) {
    std::array<DxtPixel, 16> pixels;
    const std::uint8_t* colour = kind == DxtKind::Dxt1 ? block : block + 8;
    const auto palette = ColourPalette(colour, kind == DxtKind::Dxt1);
    const std::uint32_t indices = Read32(colour + 4);
    for (int i = 0; i < 16; ++i) pixels[i] = palette[(indices >> (2 * i)) & 3];
    if (kind == DxtKind::Dxt3) {
        for (int i = 0; i < 16; ++i) {
            const int nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
            pixels[i].a = static_cast<std::uint8_t>(nibble * 17);
        }
    } else if (kind == DxtKind::Dxt5) {
        const auto alphas = AlphaPalette(block);
        std::uint64_t bits = 0;
        // Sixteen 3-bit indices fill 48 bits. They are gathered first because an index can
        // straddle bytes: pixel 2 uses bits 6 to 8.
        for (int i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
        for (int i = 0; i < 16; ++i) pixels[i].a = alphas[(bits >> (3 * i)) & 7];
    }
    return pixels;
}

}  // namespace platform
