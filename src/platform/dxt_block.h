/// Decoding one 4x4 block of the block-compressed formats DXT1, DXT3 and DXT5 on the processor. It is
/// here, below everything, because the graphics device (for OpenGL without S3TC, and for image
/// loading) and the bitmap reader above it decode the same blocks.
///
/// Each block stores two 5:6:5 colours with 2-bit indices between them (8 bytes), preceded for the two
/// alpha formats by 4-bit alphas (DXT3) or two alpha levels with 3-bit indices (DXT5), 8 bytes each.
/// DXT1 blocks whose first colour is not above the second have three colours and a transparent black;
/// the colour part of DXT3 and DXT5 blocks always has four. Interpolated values round to the nearest.
/// Nothing fails; the caller provides a whole block.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

enum class DxtKind { Dxt1, Dxt3, Dxt5 };

struct DxtPixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

/// Bytes of one block.
constexpr int DxtBlockBytes(DxtKind kind) {
    return kind == DxtKind::Dxt1 ? 8 : 16;
}

/// The 16 pixels of the block, row by row from the top.
std::array<DxtPixel, 16> DecodeDxtBlock(DxtKind kind, const std::uint8_t* block);

}  // namespace platform
