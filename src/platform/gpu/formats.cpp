/*
 * Builds one fixed table that ties each format to its OpenGL storage, upload layout and channel
 * swizzle, and derives sizes from its entries. FindFormat hands out pointers into that table, and
 * the size functions take such an entry. They count in blocks, a plain format having blocks of one
 * pixel, so plain and compressed formats share the same arithmetic.
 */
#include "platform/gpu/formats.h"

#include <algorithm>
#include <array>

namespace platform::gpu {

namespace {

FormatInfo Plain(D3DFORMAT format, int bytes, GLenum internal, GLenum upload, GLenum type,
                 std::array<GLint, 4> swizzle) {
    FormatInfo info;
    info.format = format;
    info.bytesPerBlock = bytes;
    info.internalFormat = internal;
    info.uploadFormat = upload;
    info.uploadType = type;
    std::copy(swizzle.begin(), swizzle.end(), info.swizzle);
    return info;
}

// Describes both ways to upload: compressedFormat for blocks passed on as they are, the upload
// fields for decoded pixels. bytesPerBlock stays the size of a compressed block, so RowPitch does
// not give the pitch of decoded rows.
FormatInfo Compressed(D3DFORMAT format, int bytes, GLenum compressed) {
    // Decoded on the processor into the layout of A8R8G8B8 where OpenGL lacks the format.
    FormatInfo info = Plain(format, bytes, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA});
    info.blockSize = 4;
    info.compressedFormat = compressed;
    return info;
}

std::array<FormatInfo, 11> MakeTable() {
    FormatInfo argb =
        Plain(D3DFMT_A8R8G8B8, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA});
    argb.renderTarget = true;
    // Alpha reads as GL_ONE, whatever the fourth byte of a pixel holds.
    FormatInfo xrgb =
        Plain(D3DFMT_X8R8G8B8, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ONE});
    xrgb.renderTarget = true;
    FormatInfo depth;
    depth.format = D3DFMT_D24S8;
    depth.internalFormat = GL_DEPTH24_STENCIL8;
    depth.uploadFormat = GL_DEPTH_STENCIL;
    depth.uploadType = GL_UNSIGNED_INT_24_8;
    depth.texture = false;
    depth.depthStencil = true;
    // The array length in the return type has to equal the number of entries: a spare element
    // would keep D3DFMT_UNKNOWN, and FindFormat would then find it instead of answering null.
    return {
        argb,
        xrgb,
        Plain(D3DFMT_A8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}),
        Plain(D3DFMT_L8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_ONE}),
        Plain(D3DFMT_A8L8, 2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {GL_RED, GL_RED, GL_RED, GL_GREEN}),
        Plain(D3DFMT_V8U8, 2, GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}),
        Plain(D3DFMT_Q8W8V8U8, 4, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}),
        Compressed(D3DFMT_DXT1, 8, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT),
        Compressed(D3DFMT_DXT3, 16, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT),
        Compressed(D3DFMT_DXT5, 16, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT),
        depth,
    };
}

}  // namespace

const FormatInfo* FindFormat(D3DFORMAT format) {
    // Built on the first call and kept for the rest of the run, so the pointers returned stay
    // valid.
    static const auto table = MakeTable();
    for (const auto& info : table) {
        if (info.format == format) return &info;
    }
    return nullptr;
}

std::size_t RowPitch(const FormatInfo& info, UINT width) {
    // Rounds up to whole blocks: a DXT1 row 10 pixels wide takes (10 + 3) / 4 = 3 blocks, 24
    // bytes.
    const std::size_t blocks = (std::size_t{width} + info.blockSize - 1) / info.blockSize;
    return blocks * info.bytesPerBlock;
}

UINT RowCount(const FormatInfo& info, UINT height) {
    return static_cast<UINT>((std::size_t{height} + info.blockSize - 1) / info.blockSize);
}

std::size_t LevelSize(const FormatInfo& info, UINT width, UINT height) {
    return RowPitch(info, width) * RowCount(info, height);
}

UINT FullChainLength(UINT width, UINT height, UINT depth) {
    // The 1u gives extents of 0 one level. The largest extent decides: 16 by 4 goes through 16, 8,
    // 4, 2, 1 and gives 5.
    UINT largest = std::max({width, height, depth, 1u});
    UINT levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

}  // namespace platform::gpu
