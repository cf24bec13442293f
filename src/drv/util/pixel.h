/// The small pixel and counting routines that every graphics driver shares: primitive counts, the
/// power-of-two arithmetic of texture extents, the box filters that build mip levels of 32-bit
/// images and volumes, row copies and RGB/RGBA conversions between buffers of different pitch, and
/// the words of texture property bits for messages.
///
/// Pixels are 32-bit words of four 8-bit channels, or 24-bit triples; the filters treat the four
/// bytes of a word alike and never mix channels. Nothing here keeps state or allocates, except the
/// text of `v3d_DrvUtilTexPropNames`. The buffers are the caller's: the filters take a source of
/// exactly twice the destination's extent in every direction and do nothing when either span is
/// too short; the copies trust their pointers and pitches, as drivers pass locked device memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "drv/interf/gfx_types.h"
#include "util/base/str.h"

/// Primitives drawn from n vertices or indices: (n - base) / div, truncated, with base 0, 0, 1, 0, 2, 2
/// and div 1, 2, 1, 3, 1, 1 for points, lines, line strips, triangles, strips and fans; -1 for a strip
/// or fan too short to draw one primitive, 0 for a type outside these six.
int v3d_DrvUtilPrimCount(v3d_DrvGfxPrim prim, int n);

/// Whether v, taken as unsigned, is a power of two.
bool v3d_DrvUtilIsPow2(int v);
/// floor(log2(v)); 0 for v below 2.
int v3d_DrvUtilLog2(int v);
/// The exponent of the smallest power of two not below n; 0 for n of 1 or less.
int v3d_DrvUtilLog2Ceil(int n);

/// Each byte of the result is floor((a + b) / 2) of the same bytes of a and b.
std::uint32_t v3d_DrvUtilAverage(std::uint32_t a, std::uint32_t b);

/// A w by h image from a packed 2w by 2h source: each pixel is the average of its two row averages,
/// each row average of two neighbours; the chain of floor averages is the result, not a rounded mean.
void v3d_DrvUtilDownsample2x2(int w, int h, std::span<const std::uint32_t> src, std::span<std::uint32_t> dst);
/// A w by h by d volume from a packed 2w by 2h by 2d source: the 2x2 filter within slices 2z and
/// 2z + 1, then the average of the two.
void v3d_DrvUtilDownsample2x2x2(int w, int h, int d, std::span<const std::uint32_t> src, std::span<std::uint32_t> dst);

/// w 32-bit pixels from each of h rows; pitches are bytes from one row to the next.
void v3d_DrvUtilCopyRows32(int w, int h, const void* src, std::ptrdiff_t srcPitch, void* dst, std::ptrdiff_t dstPitch);
/// w 24-bit pixels from each of h rows.
void v3d_DrvUtilCopyRows24(int w, int h, const void* src, std::ptrdiff_t srcPitch, void* dst, std::ptrdiff_t dstPitch);
/// Each 3-byte pixel becomes its three bytes in the same order followed by 255.
void v3d_DrvUtilRgbToRgba(int w, int h, const void* src, std::ptrdiff_t srcPitch, void* dst, std::ptrdiff_t dstPitch);
/// Each 4-byte pixel becomes its first three bytes.
void v3d_DrvUtilRgbaToRgb(int w, int h, const void* src, std::ptrdiff_t srcPitch, void* dst, std::ptrdiff_t dstPitch);

/// The words of the set bits (drv/interf/gfx_types.h) in bit order, separated by blanks; bits without
/// a word add nothing.
v3d_CUtilStr v3d_DrvUtilTexPropNames(v3d_DrvGfxTexProp props);
