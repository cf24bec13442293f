/// Writing the sample's textures as DDS files, the one image format every texture path of the engine
/// reads, whatever the file's name.
///
/// The pixels are 32-bit A8R8G8B8, rows from the top. A mipmap chain halves each extent down to one
/// texel by averaging two by two blocks. The two hint bytes of the header's reserved area are the
/// engine's own: the number of levels the engine may skip at low texture quality, and a flag that keeps
/// every level whatever the quality (for interface textures, whose texels must stay one to one).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct DdsHints {
    std::uint8_t mipSkip = 0;
    bool keepAllLevels = false;
};

/// One texel: alpha, red, green, blue from the high byte down.
constexpr std::uint32_t Argb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return std::uint32_t{a} << 24 | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}

/// A 2D texture of width × height texels (argb.size() must be their product; both extents at least 1),
/// with its full mipmap chain when mipmaps is set.
std::vector<std::uint8_t> DdsFile_Argb(int width, int height, std::span<const std::uint32_t> argb, bool mipmaps,
                                       DdsHints hints = {});
