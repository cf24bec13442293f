/// The engine's own compressed normal-map format, which the Direct3D driver decodes itself into
/// A8R8G8B8 textures: per pixel a 13-bit index into a fixed table of 8192 unit normals and a 3-bit
/// alpha selector between two alpha ends of its four-pixel column group, coded like the alpha of DXT5.
///
/// File, all numbers 32-bit little-endian: the magic "VKNM", the format identifier 0x44229A34 as a
/// 64-bit value, the version 1, the full width and height, the level count and the skip hint (the
/// texture's own request to leave out large levels, drv/d3d/tex_load.h). Then the levels, largest
/// first, each a header of data size, width, height and endpoint-block length (in 16-bit units)
/// followed by its data: the rows in groups of four (the last may have fewer), each group an endpoint
/// block of one pair of bytes (a0, then a1) for every four columns, then one 16-bit code per pixel,
/// row by row. A code's upper 13 bits are the normal's index, its lowest 3 the alpha selector.
///
/// The normal table codes each unit vector (x, y, z), z >= 0, as the bytes red 127 + 126x, green
/// 127 + 126y and blue 127 + 126z (rounded), alpha byte 0; its entries are distinct, sorted by their
/// 24-bit value, cover the hemisphere evenly, and run from 0x017286 to 0xFD8E82. It is built from
/// arithmetic that every IEEE machine carries out alike, so files written anywhere decode alike.
///
/// Pure functions over the caller's bytes; the table is built once, on first use, and shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "util/math/vec.h"

inline constexpr std::uint32_t kDrvD3dNrmMagic = 0x4D4E4B56;  // "VKNM"
inline constexpr std::uint64_t kDrvD3dNrmFormatId = 0x44229A34;
inline constexpr std::uint32_t kDrvD3dNrmVersion = 1;
inline constexpr int kDrvD3dNrmPaletteSize = 8192;
/// Bytes after the magic: identifier, version, width, height, level count, skip hint.
inline constexpr int kDrvD3dNrmHeaderBytes = 28;
inline constexpr int kDrvD3dNrmLevelHeaderBytes = 16;

struct v3d_CDrvD3dNrmHeader {
    std::uint64_t formatId = 0;
    std::uint32_t version = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t levels = 0;
    std::int32_t skipHint = 0;
};

struct v3d_CDrvD3dNrmLevelHeader {
    std::int32_t dataSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t endpointLength = 0;
};

/// The 28 bytes after the magic, and the 16 of a level header.
v3d_CDrvD3dNrmHeader v3d_DrvD3dNrmParseHeader(std::span<const std::uint8_t, kDrvD3dNrmHeaderBytes> bytes);
v3d_CDrvD3dNrmLevelHeader v3d_DrvD3dNrmParseLevelHeader(
    std::span<const std::uint8_t, kDrvD3dNrmLevelHeaderBytes> bytes);

/// The normal table, A8R8G8B8 values with alpha 0.
std::span<const std::uint32_t, kDrvD3dNrmPaletteSize> v3d_DrvD3dNrmPalette();

/// Alpha of selector 0 to 7 between the ends a0 and a1: the ends for 0 and 1; six steps between
/// them when a0 > a1, otherwise four steps, then 0 and 255.
int v3d_DrvD3dNrmAlpha(int a0, int a1, int selector);

/// The endpoint-block length (16-bit units) and the data size of a level of that extent.
int v3d_DrvD3dNrmEndpointLength(int width);
std::int64_t v3d_DrvD3dNrmLevelBytes(int width, int height);

/// Decodes a level's data into width by height A8R8G8B8 pixels, rows pitch bytes apart. False,
/// with nothing written, when the data is not exactly what a level of that extent holds.
bool v3d_DrvD3dNrmDecodeLevel(std::span<const std::uint8_t> data, int width, int height, void* dst,
                              std::ptrdiff_t pitch);

/// The index of the table entry nearest to the direction (which need not be of unit length; z below
/// 0 is taken as 0).
int v3d_DrvD3dNrmNearest(const v3d_CUtilVec3<float>& normal);
/// A level of the format from normals and alphas (width by height each, rows from the top), header
/// included: the inverse of the decoder, for tools and tests. Each four-column group takes the
/// highest and lowest alpha it holds as its ends.
std::vector<std::uint8_t> v3d_DrvD3dNrmEncodeLevel(int width, int height, std::span<const v3d_CUtilVec3<float>> normals,
                                                   std::span<const std::uint8_t> alphas);
