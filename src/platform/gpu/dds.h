/// Reading DDS files held in memory, for the image loading of d3dx9.h. Internal to src/platform/gpu.
///
/// The file's data stays the caller's: the image names its pieces inside it. Every count, extent and
/// size is checked against the file before anything is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/gpu/d3d9_types.h"

namespace platform::gpu {

/// How pixels other than the device's own formats lie in the file: masks of 8 to 32 bits a pixel.
struct DdsPixelMasks {
    int bytesPerPixel = 0;
    DWORD red = 0, green = 0, blue = 0, alpha = 0;
};

struct DdsImage {
    D3DRESOURCETYPE type = D3DRTYPE_TEXTURE;
    /// The format the texture takes; pixels given by masks become A8R8G8B8 (or X8R8G8B8 without alpha).
    D3DFORMAT format = D3DFMT_UNKNOWN;
    /// Set when the file's pixels must be converted from masks.
    std::optional<DdsPixelMasks> masks;
    UINT width = 0;
    UINT height = 0;
    UINT depth = 1;
    UINT levels = 1;
    UINT faces = 1;
    /// Face by face, level by level; a volume level holds all its slices.
    std::vector<std::span<const std::uint8_t>> pieces;

    std::span<const std::uint8_t> Piece(UINT face, UINT level) const { return pieces[face * levels + level]; }
};

/// Null for anything but a complete, consistent DDS file of a layout the layer reads.
std::optional<DdsImage> ReadDds(std::span<const std::uint8_t> file);

/// Converts one piece of pixels given by masks into A8R8G8B8 bytes (alpha 255 without an alpha mask).
void ConvertMaskedPixels(const DdsPixelMasks& masks, std::span<const std::uint8_t> from, std::uint8_t* to,
                         std::size_t pixels);

}  // namespace platform::gpu
