#include "platform/gpu/dxt.h"

#include <array>

namespace platform::gpu {

namespace {

struct Bgra {
    std::uint8_t b = 0, g = 0, r = 0, a = 255;
};

std::uint16_t Read16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Read32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

Bgra Expand565(std::uint16_t c) {
    const int r = (c >> 11) & 0x1F;
    const int g = (c >> 5) & 0x3F;
    const int b = c & 0x1F;
    Bgra out;
    out.r = static_cast<std::uint8_t>((r << 3) | (r >> 2));
    out.g = static_cast<std::uint8_t>((g << 2) | (g >> 4));
    out.b = static_cast<std::uint8_t>((b << 3) | (b >> 2));
    return out;
}

std::uint8_t Mix(int a, int b, int wa, int wb, int div) {
    return static_cast<std::uint8_t>((wa * a + wb * b + div / 2) / div);
}

Bgra MixColour(Bgra c0, Bgra c1, int w0, int w1, int div) {
    Bgra out;
    out.r = Mix(c0.r, c1.r, w0, w1, div);
    out.g = Mix(c0.g, c1.g, w0, w1, div);
    out.b = Mix(c0.b, c1.b, w0, w1, div);
    return out;
}

/// The four colours of a colour block; the three-colour mode (with transparent black) only for DXT1.
std::array<Bgra, 4> ColourPalette(const std::uint8_t* block, bool allowThreeColour) {
    const std::uint16_t e0 = Read16(block);
    const std::uint16_t e1 = Read16(block + 2);
    std::array<Bgra, 4> palette{Expand565(e0), Expand565(e1), {}, {}};
    if (e0 > e1 || !allowThreeColour) {
        palette[2] = MixColour(palette[0], palette[1], 2, 1, 3);
        palette[3] = MixColour(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = MixColour(palette[0], palette[1], 1, 1, 2);
        palette[3] = Bgra{0, 0, 0, 0};
    }
    return palette;
}

std::array<std::uint8_t, 8> AlphaPalette(const std::uint8_t* block) {
    const int a0 = block[0];
    const int a1 = block[1];
    std::array<std::uint8_t, 8> palette{static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) palette[1 + i] = static_cast<std::uint8_t>(((7 - i) * a0 + i * a1 + 3) / 7);
    } else {
        for (int i = 1; i <= 4; ++i) palette[1 + i] = static_cast<std::uint8_t>(((5 - i) * a0 + i * a1 + 2) / 5);
        palette[6] = 0;
        palette[7] = 255;
    }
    return palette;
}

/// The 16 pixels of one block, row by row.
std::array<Bgra, 16> DecodeBlock(D3DFORMAT format, const std::uint8_t* block) {
    std::array<Bgra, 16> pixels;
    const std::uint8_t* colour = format == D3DFMT_DXT1 ? block : block + 8;
    const auto palette = ColourPalette(colour, format == D3DFMT_DXT1);
    const std::uint32_t indices = Read32(colour + 4);
    for (int i = 0; i < 16; ++i) pixels[i] = palette[(indices >> (2 * i)) & 3];
    if (format == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) {
            const int nibble = (block[i / 2] >> (4 * (i % 2))) & 0xF;
            pixels[i].a = static_cast<std::uint8_t>(nibble * 17);
        }
    } else if (format == D3DFMT_DXT5) {
        const auto alphas = AlphaPalette(block);
        std::uint64_t bits = 0;
        for (int i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
        for (int i = 0; i < 16; ++i) pixels[i].a = alphas[(bits >> (3 * i)) & 7];
    }
    return pixels;
}

}  // namespace

bool DecodeDxt(D3DFORMAT format, std::span<const std::uint8_t> blocks, UINT width, UINT height, std::uint8_t* out,
               std::size_t outPitch) {
    if (format != D3DFMT_DXT1 && format != D3DFMT_DXT3 && format != D3DFMT_DXT5) return false;
    const std::size_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
    const std::size_t across = (std::size_t{width} + 3) / 4;
    const std::size_t down = (std::size_t{height} + 3) / 4;
    if (blocks.size() < across * down * blockBytes) return false;
    for (std::size_t by = 0; by < down; ++by) {
        for (std::size_t bx = 0; bx < across; ++bx) {
            const auto pixels = DecodeBlock(format, blocks.data() + (by * across + bx) * blockBytes);
            for (std::size_t y = 0; y < 4 && by * 4 + y < height; ++y) {
                std::uint8_t* row = out + (by * 4 + y) * outPitch;
                for (std::size_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    const Bgra& p = pixels[y * 4 + x];
                    std::uint8_t* dst = row + (bx * 4 + x) * 4;
                    dst[0] = p.b;
                    dst[1] = p.g;
                    dst[2] = p.r;
                    dst[3] = p.a;
                }
            }
        }
    }
    return true;
}

}  // namespace platform::gpu
