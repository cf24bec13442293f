/// Decoding DDS images into one bitmap: the block formats DXT1, DXT3 and DXT5 (decoded on the
/// processor), and uncompressed pixels of 8, 16, 24 or 32 bits described by channel masks, which
/// covers A8R8G8B8, X8R8G8B8, R8G8B8, L8, A8L8, A8 and the 5:6:5 and 5:5:5:1 layouts.
///
/// Only the top mip level is answered, but every level the header declares must be in the file. A
/// bitmap has no faces or slices: a cube map answers its faces stacked from top to bottom in the
/// file's order (+x, -x, +y, -y, +z, -z, those present), a volume its slices from the first down, so
/// the bitmap is as wide as the image and as tall as all faces or slices together. Every extent and
/// size is checked against the bytes before anything is allocated; a header whose levels do not fit,
/// or a layout not listed above, is refused with the reason.
#pragma once

#include <cstdint>
#include <span>

#include "drv/bitmap/decoded.h"

/// Bytes of the signature and the header before the image data.
inline constexpr int v3d_DrvBitmapDdsHeaderSize = 128;

/// Whether the bytes begin with the DDS signature.
bool v3d_DrvBitmapIsDds(std::span<const std::uint8_t> bytes);
v3d_CDrvBitmapDecoded v3d_DrvBitmapDecodeDds(std::span<const std::uint8_t> bytes);
