/// The pixel work of the Direct3D driver's textures: bitmap pixels (the bytes red, green, blue and
/// alpha, as `v3d_CUtilBitmap` holds them) turned into the memory of a device format and back, the
/// block compression of the three DXT formats, and the box filter that makes the next mipmap level.
///
/// Format mapping, both ways alike: A8R8G8B8 and X8R8G8B8 keep the four bytes (X8R8G8B8 reads alpha
/// 255); L8 stores red and reads it into red, green and blue; A8 stores alpha; A8L8 red and alpha;
/// the signed formats V8U8 and Q8W8V8U8 store red, green (blue, alpha) less 128, so that byte 128 is
/// zero; DXT1 stores opaque colour, DXT3 and DXT5 colour and alpha. Other formats are neither written
/// nor read.
///
/// Nothing here allocates or keeps state. Memory and pitches are the caller's, as locks hand them out:
/// block formats take rows of 4 by 4 blocks, and their levels are written whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gpu/d3d9_types.h"

/// Whether pixels of the format can be written and read here.
bool v3d_DrvD3dPixelsSupported(platform::gpu::D3DFORMAT format);
/// Whether the format stores 4 by 4 blocks.
bool v3d_DrvD3dIsBlockFormat(platform::gpu::D3DFORMAT format);

/// Writes a width by height image (rows of width pixels) into memory of the format. False, with
/// nothing written, for a format that is not supported or a source shorter than the image.
bool v3d_DrvD3dWritePixels(platform::gpu::D3DFORMAT format, int width, int height, std::span<const std::uint32_t> src,
                           void* dst, std::ptrdiff_t dstPitch);
/// Reads a width by height image of the format into dst (rows of width pixels). False, with nothing
/// written, for a format that is not supported or a destination shorter than the image.
bool v3d_DrvD3dReadPixels(platform::gpu::D3DFORMAT format, int width, int height, const void* src,
                          std::ptrdiff_t srcPitch, std::span<std::uint32_t> dst);

/// One 4 by 4 block, pixels row by row: 8 bytes of DXT1 (opaque, four colours), or 16 of DXT3 or
/// DXT5. Colours take the two block pixels farthest apart as their ends; every pixel takes the
/// nearest of the colours (and of the alphas) that a decoder makes of the ends.
void v3d_DrvD3dEncodeDxtBlock(platform::gpu::D3DFORMAT format, const std::uint32_t (&pixels)[16], std::uint8_t* out);

/// The level below a width by height one (each extent halved, at least 1): every pixel is the
/// byte-wise floor average of the two by two pixels above it, or of the one or two there are where
/// an extent is odd or 1. dst holds the smaller level.
void v3d_DrvD3dHalvePixels(int width, int height, std::span<const std::uint32_t> src, std::span<std::uint32_t> dst);
/// The same for a volume: within slices as above, then between the two slices (or the one).
void v3d_DrvD3dHalveVolume(int width, int height, int depth, std::span<const std::uint32_t> src,
                           std::span<std::uint32_t> dst);

/// Max(1, extent >> level).
inline int v3d_DrvD3dLevelExtent(int extent, int level) {
    const int e = level >= 0 && level < 31 ? extent >> level : 0;
    return e > 0 ? e : 1;
}
