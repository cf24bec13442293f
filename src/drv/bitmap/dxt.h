/// Decoding the three block-compressed formats on the processor into bitmaps. The blocks themselves
/// are decoded by platform/dxt_block.h, which the graphics device shares; the layout of a block and
/// its rounding are described there.
#pragma once

#include <cstdint>
#include <span>

#include "util/cont/bitmap.h"

enum class v3d_DrvBitmapDxt { Dxt1, Dxt3, Dxt5 };

/// Bytes of one 4x4 block.
constexpr int v3d_DrvBitmapDxtBlockBytes(v3d_DrvBitmapDxt kind) {
    return kind == v3d_DrvBitmapDxt::Dxt1 ? 8 : 16;
}

/// Bytes of a width by height image: whole blocks, at least one in each direction.
std::int64_t v3d_DrvBitmapDxtImageBytes(v3d_DrvBitmapDxt kind, std::int64_t width, std::int64_t height);

/// The 16 pixels of a block, row by row, as bitmap pixels.
void v3d_DrvBitmapDecodeDxtBlock(v3d_DrvBitmapDxt kind, const std::uint8_t* block, std::uint32_t (&out)[16]);

/// Decodes a width by height image from blocks into the bitmap, from row top on; blocks past the right
/// or bottom edge are cut. The blocks must hold `v3d_DrvBitmapDxtImageBytes`.
void v3d_DrvBitmapDecodeDxtImage(v3d_DrvBitmapDxt kind, int width, int height, std::span<const std::uint8_t> blocks,
                                 v3d_CUtilBitmap& bitmap, int top);
