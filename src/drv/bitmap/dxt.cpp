/*
 * Computes the size of block-compressed images and writes their pixels into a bitmap. Each 4x4
 * block is decoded by the platform decoder into a small array, converted to bitmap pixels, and
 * then copied with the parts beyond the image left out.
 */
#include "drv/bitmap/dxt.h"

#include "drv/bitmap/decoded.h"
#include "platform/dxt_block.h"

namespace {

platform::DxtKind KindOf(v3d_DrvBitmapDxt kind) {
    switch (kind) {
        case v3d_DrvBitmapDxt::Dxt1: return platform::DxtKind::Dxt1;
        case v3d_DrvBitmapDxt::Dxt3: return platform::DxtKind::Dxt3;
        case v3d_DrvBitmapDxt::Dxt5: break;
    }
    return platform::DxtKind::Dxt5;
}

}  // namespace

std::int64_t v3d_DrvBitmapDxtImageBytes(v3d_DrvBitmapDxt kind, std::int64_t width, std::int64_t height) {
    // Partial blocks count as whole ones: a width of 5 takes 2 blocks.
    const std::int64_t across = width < 1 ? 1 : (width + 3) / 4;
    const std::int64_t down = height < 1 ? 1 : (height + 3) / 4;
    return across * down * v3d_DrvBitmapDxtBlockBytes(kind);
}

void v3d_DrvBitmapDecodeDxtBlock(v3d_DrvBitmapDxt kind, const std::uint8_t* block, std::uint32_t (&out)[16]) {
    const auto pixels = platform::DecodeDxtBlock(KindOf(kind), block);
    for (int i = 0; i < 16; ++i) {
        const platform::DxtPixel& p = pixels[std::size_t(i)];
        out[i] = v3d_DrvBitmapRgba(p.r, p.g, p.b, p.a);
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
            // Blocks are stored row by row, so the index is by * across + bx, scaled to bytes.
            v3d_DrvBitmapDecodeDxtBlock(
                kind, &blocks[(std::size_t(by) * std::size_t(across) + std::size_t(bx)) * blockBytes], pixels);
            for (int i = 0; i < 16; ++i) {
                const int x = 4 * bx + i % 4;
                const int y = 4 * by + i / 4;
                // At width 5 the second block covers columns 4 to 7, of which only column 4 is
                // written. The limits are relative to the image, while top moves the result down
                // in the bitmap.
                if (x < width && y < height) bitmap.At(x, top + y) = pixels[i];
            }
        }
    }
}
