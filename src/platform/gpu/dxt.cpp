/*
 * Checks the format and the number of blocks before writing anything, then decodes each 4 by 4
 * block once and copies the part that lies inside the level into the caller's image.
 */
#include "platform/gpu/dxt.h"

#include "platform/dxt_block.h"

namespace platform::gpu {

namespace {

// Everything but DXT1 and DXT3 comes out as Dxt5, so the caller has to reject other formats first.
DxtKind KindOf(D3DFORMAT format) {
    return format == D3DFMT_DXT1 ? DxtKind::Dxt1 : format == D3DFMT_DXT3 ? DxtKind::Dxt3 : DxtKind::Dxt5;
}

}  // namespace

bool DecodeDxt(D3DFORMAT format, std::span<const std::uint8_t> blocks, UINT width, UINT height, std::uint8_t* out,
               std::size_t outPitch) {
    if (format != D3DFMT_DXT1 && format != D3DFMT_DXT3 && format != D3DFMT_DXT5) return false;
    const DxtKind kind = KindOf(format);
    const auto blockBytes = static_cast<std::size_t>(DxtBlockBytes(kind));
    // Rounded up, since a partial block is stored whole: width 5 gives (5 + 3) / 4 = 2.
    const std::size_t across = (std::size_t{width} + 3) / 4;
    const std::size_t down = (std::size_t{height} + 3) / 4;
    if (blocks.size() < across * down * blockBytes) return false;
    for (std::size_t by = 0; by < down; ++by) {
        for (std::size_t bx = 0; bx < across; ++bx) {
            const auto pixels = DecodeDxtBlock(kind, blocks.data() + (by * across + bx) * blockBytes);
            // Drops the rows of an edge block below the level: with height 6, the second row of
            // blocks writes only rows 4 and 5.
            for (std::size_t y = 0; y < 4 && by * 4 + y < height; ++y) {
                std::uint8_t* row = out + (by * 4 + y) * outPitch;
                for (std::size_t x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    const DxtPixel& p = pixels[y * 4 + x];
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
