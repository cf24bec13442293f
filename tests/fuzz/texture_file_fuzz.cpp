// Texture files as the graphics layer's image loading reads them (PNG and DDS from memory): what the
// DDS reader lets through must lie inside the file and hold every level it names, and each piece is
// converted or decoded as an upload would.
#include <cstdlib>
#include <vector>

#include "platform/gpu/d3dx9.h"
#include "platform/gpu/dds.h"
#include "platform/gpu/dxt.h"
#include "platform/gpu/formats.h"
#include "platform/gpu/png_image.h"

using namespace platform::gpu;

namespace {

/// The bytes one piece must hold: all slices of the level.
std::size_t PieceSize(const DdsImage& image, UINT level) {
    const UINT width = LevelExtent(image.width, level);
    const UINT height = LevelExtent(image.height, level);
    const UINT depth = image.type == D3DRTYPE_VOLUMETEXTURE ? LevelExtent(image.depth, level) : 1;
    if (image.masks) return std::size_t{width} * height * depth * std::size_t(image.masks->bytesPerPixel);
    const FormatInfo* info = FindFormat(image.format);
    return info != nullptr ? LevelSize(*info, width, height) * depth : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    D3DXIMAGE_INFO info;
    D3DXGetImageInfoFromFileInMemory(data, UINT(size), &info);
    if (IsPng(file)) {
        PngImage png;
        if (ReadPng(file, png) && png.bgra.size() != std::size_t{png.width} * png.height * 4) std::abort();
        return 0;
    }
    const auto dds = ReadDds(file);
    if (!dds) return 0;
    if (dds->pieces.size() != std::size_t{dds->faces} * dds->levels) std::abort();
    unsigned sum = 0;
    std::vector<std::uint8_t> out;
    for (UINT face = 0; face < dds->faces; ++face) {
        for (UINT level = 0; level < dds->levels; ++level) {
            const std::span<const std::uint8_t> piece = dds->Piece(face, level);
            if (piece.size() < PieceSize(*dds, level)) std::abort();
            if (!piece.empty() && (piece.data() < data || piece.data() + piece.size() > data + size)) std::abort();
            for (const std::uint8_t b : piece) sum += b;
            const UINT width = LevelExtent(dds->width, level);
            const UINT height = LevelExtent(dds->height, level);
            const std::size_t pixels = piece.size() / (dds->masks ? std::size_t(dds->masks->bytesPerPixel) : 1);
            if (dds->masks) {
                out.resize(pixels * 4);
                ConvertMaskedPixels(*dds->masks, piece, out.data(), pixels);
            } else if (dds->format == D3DFMT_DXT1 || dds->format == D3DFMT_DXT3 || dds->format == D3DFMT_DXT5) {
                out.resize(std::size_t{width} * height * 4);
                DecodeDxt(dds->format, piece, width, height, out.data(), std::size_t{width} * 4);
            }
        }
    }
    // Every byte of every piece is read, so that a piece reaching past the file trips the sanitizer.
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
