/// Decoding PNG files held in memory into A8R8G8B8 pixels, for the image loading of d3dx9.h.
/// Internal to src/platform/gpu.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace platform::gpu {

struct PngImage {
    unsigned width = 0;
    unsigned height = 0;
    /// Rows from the top, bytes blue, green, red, alpha.
    std::vector<std::uint8_t> bgra;
};

bool IsPng(std::span<const std::uint8_t> file);
/// False for a damaged file, one larger than 16384 pixels across, or one whose image data is more than a
/// file of its size can hold. libpng reads it under limits: the memory taken is bounded by the file's
/// size and its pixels, whatever its chunks claim.
bool ReadPng(std::span<const std::uint8_t> file, PngImage& out);

}  // namespace platform::gpu
