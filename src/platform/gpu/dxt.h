/// Whole levels of the block-compressed formats DXT1, DXT3 and DXT5 decoded on the processor into
/// device pixels, block by block through platform/dxt_block.h, for OpenGL implementations without
/// S3TC and for image loading. Internal to src/platform/gpu.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gpu/d3d9_types.h"

namespace platform::gpu {

/// Writes width by height pixels as A8R8G8B8 (bytes blue, green, red, alpha), rows outPitch bytes
/// apart, from the level's blocks (rows of blocks from the top). False, with nothing written, when
/// the format is not one of the three or the blocks are too few.
bool DecodeDxt(D3DFORMAT format, std::span<const std::uint8_t> blocks, UINT width, UINT height, std::uint8_t* out,
               std::size_t outPitch);

}  // namespace platform::gpu
