/*
 * Builds screenshot names and bitmap files in memory without touching the disk: the caller
 * supplies the test for taken names and writes the returned bytes. The two little-endian writers
 * fill the headers at fixed offsets in a buffer that is zeroed first, so header fields not written
 * and the row padding stay 0.
 */
#include "drv/winctx/screenshot.h"

#include <climits>
#include <string>

namespace {

// Writes the low byte first whatever the machine's byte order: 0x4D42 becomes 0x42, 0x4D, the
// letters "BM". The buffer must already reach past at + 1.
void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    PutU16(out, at, value & 0xFFFF);
    PutU16(out, at + 2, value >> 16);
}

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBitsPerPixel = 24;

}  // namespace

// With "shot##.bmp", counter 7 gives "shot07.bmp" and counter 123 gives "shot123.bmp".
v3d_CUtilStr v3d_DrvWinCtxScreenshotName(std::string_view pattern, int& counter,
                                         const std::function<bool(const v3d_CUtilStr&)>& isTaken) {
    const std::size_t first = pattern.find('#');
    if (first == std::string_view::npos) return v3d_CUtilStr(pattern);
    std::size_t end = first;
    while (end < pattern.size() && pattern[end] == '#') ++end;
    const std::size_t width = end - first;
    for (;;) {
        std::string digits = std::to_string(counter);
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        std::string name(pattern.substr(0, first));
        name += digits;
        name += pattern.substr(end);
        v3d_CUtilStr candidate(name);
        // At INT_MAX the name is returned even if taken, since another increment would overflow
        // and the search has to end.
        if (!isTaken(candidate) || counter == INT_MAX) return candidate;
        ++counter;
    }
}

std::vector<std::uint8_t> v3d_DrvWinCtxBitmapFile(int width, int height, std::span<const std::uint8_t> rgba) {
    if (width <= 0 || height <= 0) return {};
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (rgba.size() < w * h * 4) return {};
    // Rounds the row up to whole 32-bit units: 3 pixels are 72 bits, (72 + 31) / 32 = 3 units, so
    // 12 bytes, of which 9 hold pixels.
    const std::size_t stride = (kBitsPerPixel * w + 31) / 32 * 4;
    const std::size_t imageSize = stride * h;
    std::vector<std::uint8_t> file(kFileHeaderSize + kInfoHeaderSize + imageSize, 0);
    PutU16(file, 0, 0x4D42);
    PutU32(file, 2, static_cast<std::uint32_t>(file.size()));
    PutU32(file, 10, static_cast<std::uint32_t>(kFileHeaderSize + kInfoHeaderSize));
    PutU32(file, 14, static_cast<std::uint32_t>(kInfoHeaderSize));
    PutU32(file, 18, static_cast<std::uint32_t>(width));
    PutU32(file, 22, static_cast<std::uint32_t>(height));
    PutU16(file, 26, 1);
    PutU16(file, 28, kBitsPerPixel);
    PutU32(file, 34, static_cast<std::uint32_t>(imageSize));
    std::uint8_t* rows = file.data() + kFileHeaderSize + kInfoHeaderSize;
    for (std::size_t y = 0; y < h; ++y) {
        // Reads the source from its last row upwards, as the file stores the bottom row first.
        const std::uint8_t* from = rgba.data() + (h - 1 - y) * w * 4;
        std::uint8_t* to = rows + y * stride;
        for (std::size_t x = 0; x < w; ++x) {
            to[3 * x] = from[4 * x + 2];
            to[3 * x + 1] = from[4 * x + 1];
            to[3 * x + 2] = from[4 * x];
        }
    }
    return file;
}
