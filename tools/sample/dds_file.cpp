/*
 * Builds an uncompressed 32-bit DDS file in memory: the four-byte magic, a 124-byte header and
 * then the texels of each level, largest first. The levels are made before the header, which needs
 * their count, and each is averaged from the one before it. Header words and texels go out through
 * PutU32, low byte first whatever the machine.
 */
#include "dds_file.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Header flags: caps, height, width, pixel format, and the mipmap count when there is a chain.
constexpr std::uint32_t kFlagsBase = 0x1 | 0x2 | 0x4 | 0x1000;
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kPixelRgbAlpha = 0x40 | 0x1;
constexpr std::uint32_t kCapsTexture = 0x1000;
constexpr std::uint32_t kCapsComplexMip = 0x8 | 0x400000;
constexpr std::size_t kMipSkipOffset = 32;
constexpr std::size_t kKeepLevelsOffset = 34;

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Level {
    int width;
    int height;
    std::vector<std::uint32_t> texels;
};

/// Each channel the mean of the two by two block it covers; an extent of 1 stays 1.
Level HalfLevel(const Level& from) {
    Level to{std::max(1, from.width / 2), std::max(1, from.height / 2), {}};
    to.texels.resize(static_cast<std::size_t>(to.width) * to.height);
    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            int count = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // The clamp matters when an extent is already 1: both samples then read the
                    // same row or column. With a larger odd extent the last one is dropped, so 5
                    // texels become 2, taken from columns 0 to 3.
                    const int sx = std::min(from.width - 1, 2 * x + dx);
                    const int sy = std::min(from.height - 1, 2 * y + dy);
                    const std::uint32_t t = from.texels[static_cast<std::size_t>(sy) * from.width + sx];
                    for (int c = 0; c < 4; ++c) sum[c] += t >> (8 * c) & 0xFF;
                    ++count;
                }
            }
            std::uint32_t t = 0;
            // Adding half the count rounds to the nearest value: channels of 255, 255, 0 and 0 sum
            // to 510 and give 512 / 4 = 128.
            for (int c = 0; c < 4; ++c) t |= (sum[c] + count / 2) / count << (8 * c);
            to.texels[static_cast<std::size_t>(y) * to.width + x] = t;
        }
    }
    return to;
}

}  // namespace

std::vector<std::uint8_t> DdsFile_Argb(int width, int height, std::span<const std::uint32_t> argb, bool mipmaps,
                                       DdsHints hints) {
    if (width < 1 || height < 1 || argb.size() != static_cast<std::size_t>(width) * height) {
        throw std::invalid_argument("DdsFile_Argb: the texels do not fill the extents");
    }
    // With mipmaps the chain runs until both extents are 1: 8 by 2 is followed by 4 by 1, 2 by 1
    // and 1 by 1, four levels in all.
    std::vector<Level> levels{{width, height, {argb.begin(), argb.end()}}};
    while (mipmaps && (levels.back().width > 1 || levels.back().height > 1)) levels.push_back(HalfLevel(levels.back()));

    std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
    PutU32(out, 124);
    PutU32(out, kFlagsBase | (mipmaps ? kFlagMipCount : 0));
    PutU32(out, static_cast<std::uint32_t>(height));
    PutU32(out, static_cast<std::uint32_t>(width));
    PutU32(out, static_cast<std::uint32_t>(width) * 4);
    PutU32(out, 0);
    PutU32(out, mipmaps ? static_cast<std::uint32_t>(levels.size()) : 0);
    for (int i = 0; i < 11; ++i) PutU32(out, 0);
    // The eleven zero words just written start at byte 32, after the magic and seven header words,
    // so both hints overwrite bytes in them and shift nothing.
    out[kMipSkipOffset] = hints.mipSkip;
    out[kKeepLevelsOffset] = hints.keepAllLevels ? 1 : 0;
    PutU32(out, 32);
    PutU32(out, kPixelRgbAlpha);
    PutU32(out, 0);
    PutU32(out, 32);
    for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) PutU32(out, mask);
    PutU32(out, kCapsTexture | (mipmaps ? kCapsComplexMip : 0));
    for (int i = 0; i < 4; ++i) PutU32(out, 0);
    for (const Level& level : levels) {
        for (const std::uint32_t t : level.texels) PutU32(out, t);
    }
    return out;
}
