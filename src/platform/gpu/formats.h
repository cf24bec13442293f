/// The pixel formats the graphics layer gives, how they lie in memory and in OpenGL. Internal to
/// src/platform/gpu.
#pragma once

#include <cstddef>

#include "platform/gpu/d3d9_types.h"
#include "platform/gpu/gl_api.h"

namespace platform::gpu {

struct FormatInfo {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    /// 1 for plain formats, 4 for the block-compressed ones.
    int blockSize = 1;
    /// Of one pixel, or of one 4 by 4 block.
    int bytesPerBlock = 4;
    GLenum internalFormat = 0;
    GLenum uploadFormat = 0;
    GLenum uploadType = 0;
    /// What red, green, blue and alpha read from.
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    GLenum compressedFormat = 0;
    bool texture = true;
    bool renderTarget = false;
    bool depthStencil = false;
};

/// Null for a format the layer does not give.
const FormatInfo* FindFormat(D3DFORMAT format);

/// Bytes of one row of pixels, or of one row of blocks.
std::size_t RowPitch(const FormatInfo& info, UINT width);
/// Rows of pixels, or of blocks.
UINT RowCount(const FormatInfo& info, UINT height);
std::size_t LevelSize(const FormatInfo& info, UINT width, UINT height);
/// Max(1, extent >> level).
inline UINT LevelExtent(UINT extent, UINT level) {
    const UINT e = level < 32 ? extent >> level : 0;
    return e ? e : 1;
}
/// Levels of a whole chain down to 1 by 1.
UINT FullChainLength(UINT width, UINT height, UINT depth);

}  // namespace platform::gpu
