#include "drv/bitmap/dxt.h"

#include "drv/bitmap/decoded.h"
#include "util/stream/byte_order.h"

namespace {

struct Rgb {
    int r, g, b;
};

Rgb Expand565(std::uint16_t c) {
    const int r = (c >> 11) & 31;
    const int g = (c >> 5) & 63;
    const int b = c & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

/// (wa a + wb b) / (wa + wb), rounded.
int Mix(int a, int wa, int b, int wb) {
    const int total = wa + wb;
    return (a * wa + b * wb + total / 2) / total;
}

Rgb Mix(const Rgb& a, int wa, const Rgb& b, int wb) {
    return {Mix(a.r, wa, b.r, wb), Mix(a.g, wa, b.g, wb), Mix(a.b, wa, b.b, wb)};
}

/// The colour half of a block: palette and indices. Alpha 255 everywhere but at the transparent
/// entry of a three-colour DXT1 block.
void DecodeColours(const std::uint8_t* p, bool allowThreeColours, std::uint32_t (&out)[16]) {
    const std::uint16_t c0 = v3d_UtilDecodeU16LE(p);
    const std::uint16_t c1 = v3d_UtilDecodeU16LE(p + 2);
    const Rgb e0 = Expand565(c0);
    const Rgb e1 = Expand565(c1);
    std::uint32_t palette[4];
    palette[0] = v3d_DrvBitmapRgba(std::uint8_t(e0.r), std::uint8_t(e0.g), std::uint8_t(e0.b), 255);
    palette[1] = v3d_DrvBitmapRgba(std::uint8_t(e1.r), std::uint8_t(e1.g), std::uint8_t(e1.b), 255);
    if (c0 > c1 || !allowThreeColours) {
        const Rgb c2 = Mix(e0, 2, e1, 1);
        const Rgb c3 = Mix(e0, 1, e1, 2);
        palette[2] = v3d_DrvBitmapRgba(std::uint8_t(c2.r), std::uint8_t(c2.g), std::uint8_t(c2.b), 255);
        palette[3] = v3d_DrvBitmapRgba(std::uint8_t(c3.r), std::uint8_t(c3.g), std::uint8_t(c3.b), 255);
    } else {
        const Rgb c2 = Mix(e0, 1, e1, 1);
        palette[2] = v3d_DrvBitmapRgba(std::uint8_t(c2.r), std::uint8_t(c2.g), std::uint8_t(c2.b), 255);
        palette[3] = v3d_DrvBitmapRgba(0, 0, 0, 0);
    }
    const std::uint32_t indices = v3d_UtilDecodeU32LE(p + 4);
    for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

void SetAlpha(std::uint32_t& pixel, int alpha) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &pixel, 4);
    bytes[3] = std::uint8_t(alpha);
    std::memcpy(&pixel, bytes, 4);
}

void DecodeExplicitAlpha(const std::uint8_t* p, std::uint32_t (&out)[16]) {
    for (int i = 0; i < 16; ++i) {
        const int nibble = (p[i / 2] >> (4 * (i % 2))) & 15;
        SetAlpha(out[i], nibble * 17);
    }
}

void DecodeInterpolatedAlpha(const std::uint8_t* p, std::uint32_t (&out)[16]) {
    const int a0 = p[0];
    const int a1 = p[1];
    int levels[8] = {a0, a1};
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) levels[1 + i] = Mix(a0, 7 - i, a1, i);
    } else {
        for (int i = 1; i <= 4; ++i) levels[1 + i] = Mix(a0, 5 - i, a1, i);
        levels[6] = 0;
        levels[7] = 255;
    }
    std::uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= std::uint64_t(p[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i) SetAlpha(out[i], levels[(bits >> (3 * i)) & 7]);
}

}  // namespace

std::int64_t v3d_DrvBitmapDxtImageBytes(v3d_DrvBitmapDxt kind, std::int64_t width, std::int64_t height) {
    const std::int64_t across = width < 1 ? 1 : (width + 3) / 4;
    const std::int64_t down = height < 1 ? 1 : (height + 3) / 4;
    return across * down * v3d_DrvBitmapDxtBlockBytes(kind);
}

void v3d_DrvBitmapDecodeDxtBlock(v3d_DrvBitmapDxt kind, const std::uint8_t* block, std::uint32_t (&out)[16]) {
    switch (kind) {
        case v3d_DrvBitmapDxt::Dxt1: DecodeColours(block, true, out); break;
        case v3d_DrvBitmapDxt::Dxt3:
            DecodeColours(block + 8, false, out);
            DecodeExplicitAlpha(block, out);
            break;
        case v3d_DrvBitmapDxt::Dxt5:
            DecodeColours(block + 8, false, out);
            DecodeInterpolatedAlpha(block, out);
            break;
    }
}

void v3d_DrvBitmapDecodeDxtImage(v3d_DrvBitmapDxt kind, int width, int height, std::span<const std::uint8_t> blocks,
                                 v3d_CUtilBitmap& bitmap, int top) {
    const int across = (width + 3) / 4;
    const int down = (height + 3) / 4;
    const std::size_t blockBytes = std::size_t(v3d_DrvBitmapDxtBlockBytes(kind));
    std::uint32_t pixels[16];
    for (int by = 0; by < down; ++by) {
        for (int bx = 0; bx < across; ++bx) {
            v3d_DrvBitmapDecodeDxtBlock(
                kind, &blocks[(std::size_t(by) * std::size_t(across) + std::size_t(bx)) * blockBytes], pixels);
            for (int i = 0; i < 16; ++i) {
                const int x = 4 * bx + i % 4;
                const int y = 4 * by + i / 4;
                if (x < width && y < height) bitmap.At(x, top + y) = pixels[i];
            }
        }
    }
}
