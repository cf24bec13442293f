/*
 * Builds the fixed table of unit normals and uses it to turn compressed normal-map levels into
 * 32-bit pixels and back. Decoder, encoder and nearest-entry search share that table and the alpha
 * rule, so an index or selector written by the encoder means the same to the decoder. A level is
 * walked in groups of four rows: first the group's alpha ends, then its 16-bit codes. The header
 * parsers merely unpack fields and leave judging them to their caller. The table is the one piece
 * of shared state, and it does not change once built.
 */
#include "drv/d3d/tex_nrm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "util/stream/byte_order.h"

namespace {

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t bytes[4];
    v3d_UtilEncodeU32LE(bytes, v);
    out.insert(out.end(), std::begin(bytes), std::end(bytes));
}

/// The radical inverse of n in the base: the digits of n mirrored behind the point.
double RadicalInverse(std::uint32_t n, std::uint32_t base) {
    double result = 0;
    double scale = 1.0 / base;
    while (n > 0) {
        result += double(n % base) * scale;
        n /= base;
        scale /= base;
    }
    return result;
}

// Maps -1 to 1, 0 to 127 and 1 to 253. Adding 0.5 before the floor rounds halves upward whatever
// the sign of the component, without depending on the current rounding mode.
int ToByte(double component) {
    return int(std::floor(127.0 + 126.0 * component + 0.5));
}

/// The two ends of the table, which lie just beyond the unit sphere's rim where no rounded unit
/// vector falls, so that every other entry sorts between them.
constexpr std::uint32_t kFirstEntry = 0x017286;
constexpr std::uint32_t kLastEntry = 0xFD8E82;

/// Points of a low-discrepancy sequence over the disk, lifted onto the hemisphere by the
/// equal-area projection, are taken until the table is full: any prefix of the sequence covers the
/// hemisphere evenly. Only basic arithmetic and square roots are used, which IEEE rounds exactly.
std::array<std::uint32_t, kDrvD3dNrmPaletteSize> BuildPalette() {
    // The set both sorts the entries and drops duplicates, so points that round to the same three
    // bytes count once and the loop runs on until 8192 distinct values exist.
    std::set<std::uint32_t> entries{kFirstEntry, kLastEntry};
    for (std::uint32_t n = 1; entries.size() < std::size_t(kDrvD3dNrmPaletteSize); ++n) {
        const double u = 2.0 * RadicalInverse(n, 2) - 1.0;
        const double v = 2.0 * RadicalInverse(n, 3) - 1.0;
        const double r2 = u * u + v * v;
        // The points fill the square from -1 to 1; those outside the unit circle have no place on
        // the hemisphere.
        if (r2 > 1.0) continue;
        // With z = 1 - r2 and this factor on u and v the vector has length 1, since r2 * (2 - r2)
        // + (1 - r2)^2 = 1. For n = 1, u is 0 and v is -1/3, which gives the bytes 127, 69 and
        // 239.
        const double lift = std::sqrt(2.0 - r2);
        const int red = ToByte(u * lift);
        const int green = ToByte(v * lift);
        const int blue = ToByte(1.0 - r2);
        entries.insert((std::uint32_t(red) << 16) | (std::uint32_t(green) << 8) | std::uint32_t(blue));
    }
    std::array<std::uint32_t, kDrvD3dNrmPaletteSize> table{};
    std::copy(entries.begin(), entries.end(), table.begin());
    return table;
}

}  // namespace

v3d_CDrvD3dNrmHeader v3d_DrvD3dNrmParseHeader(std::span<const std::uint8_t, kDrvD3dNrmHeaderBytes> b) {
    v3d_CDrvD3dNrmHeader h;
    // The low word comes first. The signed fields below keep their bit pattern, so a stored
    // 0xFFFFFFFF arrives as -1.
    h.formatId = std::uint64_t(v3d_UtilDecodeU32LE(&b[0])) | (std::uint64_t(v3d_UtilDecodeU32LE(&b[4])) << 32);
    h.version = v3d_UtilDecodeU32LE(&b[8]);
    h.width = std::int32_t(v3d_UtilDecodeU32LE(&b[12]));
    h.height = std::int32_t(v3d_UtilDecodeU32LE(&b[16]));
    h.levels = std::int32_t(v3d_UtilDecodeU32LE(&b[20]));
    h.skipHint = std::int32_t(v3d_UtilDecodeU32LE(&b[24]));
    return h;
}

v3d_CDrvD3dNrmLevelHeader v3d_DrvD3dNrmParseLevelHeader(std::span<const std::uint8_t, kDrvD3dNrmLevelHeaderBytes> b) {
    return {std::int32_t(v3d_UtilDecodeU32LE(&b[0])), std::int32_t(v3d_UtilDecodeU32LE(&b[4])),
            std::int32_t(v3d_UtilDecodeU32LE(&b[8])), std::int32_t(v3d_UtilDecodeU32LE(&b[12]))};
}

std::span<const std::uint32_t, kDrvD3dNrmPaletteSize> v3d_DrvD3dNrmPalette() {
    // A function-local static is initialised once even when several threads arrive together, so
    // later calls pay nothing for the build.
    static const std::array<std::uint32_t, kDrvD3dNrmPaletteSize> table = BuildPalette();
    return table;
}

int v3d_DrvD3dNrmAlpha(int a0, int a1, int selector) {
    switch (selector) {
        case 0: return a0;
        case 1: return a1;
        default: break;
    }
    // The added 3 rounds to nearest: ends 255 and 0 give 219 for selector 2 and 36 for selector 7.
    // Swapping the ends changes the meaning of the selectors, so their order is part of the data.
    if (a0 > a1) return ((8 - selector) * a0 + (selector - 1) * a1 + 3) / 7;
    if (selector == 6) return 0;
    if (selector == 7) return 255;
    return ((6 - selector) * a0 + (selector - 1) * a1 + 2) / 5;
}

int v3d_DrvD3dNrmEndpointLength(int width) {
    return (width + 3) / 4;
}

// A level of 5 by 6 has two row groups with two pairs each, 8 bytes, plus 30 codes of 2 bytes, 68
// in all. The sum is 64-bit so that large extents do not overflow an int.
std::int64_t v3d_DrvD3dNrmLevelBytes(int width, int height) {
    if (width < 1 || height < 1) return 0;
    const std::int64_t groups = (std::int64_t(height) + 3) / 4;
    return groups * 2 * v3d_DrvD3dNrmEndpointLength(width) + std::int64_t(width) * height * 2;
}

bool v3d_DrvD3dNrmDecodeLevel(std::span<const std::uint8_t> data, int width, int height, void* dst,
                              std::ptrdiff_t pitch) {
    // This exact size match is what bounds every read below. The extents are tested separately
    // because the size of an empty level is 0, which empty data would match.
    if (width < 1 || height < 1 || std::int64_t(data.size()) != v3d_DrvD3dNrmLevelBytes(width, height)) return false;
    const auto palette = v3d_DrvD3dNrmPalette();
    const int pairs = v3d_DrvD3dNrmEndpointLength(width);
    const std::uint8_t* at = data.data();
    for (int top = 0; top < height; top += 4) {
        // The ends stay put while the read position moves on through the codes of up to four rows.
        const std::uint8_t* ends = at;
        at += 2 * pairs;
        for (int y = top; y < std::min(top + 4, height); ++y) {
            auto* row = reinterpret_cast<std::uint8_t*>(dst) + std::ptrdiff_t(y) * pitch;
            for (int x = 0; x < width; ++x, at += 2) {
                const int code = at[0] | (at[1] << 8);
                const std::uint8_t* pair = ends + 2 * (x / 4);
                // A code of 13 means entry 1 with selector 5. Thirteen bits cannot exceed 8191, so
                // the index needs no check, and the alpha can be merged with a plain or because
                // the table leaves that byte 0.
                const std::uint32_t pixel = palette[std::size_t(code >> 3)] |
                                            (std::uint32_t(v3d_DrvD3dNrmAlpha(pair[0], pair[1], code & 7)) << 24);
                std::memcpy(row + std::ptrdiff_t(x) * 4, &pixel, 4);
            }
        }
    }
    return true;
}

int v3d_DrvD3dNrmNearest(const v3d_CUtilVec3<float>& normal) {
    const double length = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y +
                                    double(std::max(normal.z, 0.0f)) * std::max(normal.z, 0.0f));
    // Scaling the direction to length 126 puts it on the same scale as the table's bytes. A zero
    // vector gets scale 0 and searches around (127, 127, 127) rather than dividing by zero.
    const double scale = length > 0 ? 126.0 / length : 0.0;
    const double want[3] = {127.0 + normal.x * scale, 127.0 + normal.y * scale,
                            127.0 + std::max(normal.z, 0.0f) * scale};
    const auto palette = v3d_DrvD3dNrmPalette();
    int best = 0;
    double bestDistance = 1e30;
    for (int i = 0; i < kDrvD3dNrmPaletteSize; ++i) {
        const std::uint32_t e = palette[std::size_t(i)];
        const double d[3] = {double((e >> 16) & 0xFF) - want[0], double((e >> 8) & 0xFF) - want[1],
                             double(e & 0xFF) - want[2]};
        const double distance = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // The strict comparison keeps the lowest index among equally near entries.
        if (distance < bestDistance) bestDistance = distance, best = i;
    }
    return best;
}

std::vector<std::uint8_t> v3d_DrvD3dNrmEncodeLevel(int width, int height, std::span<const v3d_CUtilVec3<float>> normals,
                                                   std::span<const std::uint8_t> alphas) {
    std::vector<std::uint8_t> out;
    const std::size_t count = std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0));
    // Bad extents or inputs that are too short give an empty vector, not even a header.
    if (width < 1 || height < 1 || normals.size() < count || alphas.size() < count) return out;
    const int pairs = v3d_DrvD3dNrmEndpointLength(width);
    PutU32(out, std::uint32_t(v3d_DrvD3dNrmLevelBytes(width, height)));
    PutU32(out, std::uint32_t(width));
    PutU32(out, std::uint32_t(height));
    PutU32(out, std::uint32_t(pairs));
    for (int top = 0; top < height; top += 4) {
        const int bottom = std::min(top + 4, height);
        // Starting from 0 and 255 lets the first pixel replace both ends. With the highest alpha
        // first, differing alphas select the six-step form; equal ones are met exactly by selector
        // 0.
        std::vector<std::array<int, 2>> ends(std::size_t(pairs), std::array<int, 2>{0, 255});
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < width; ++x) {
                const int a = alphas[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                auto& e = ends[std::size_t(x / 4)];
                e[0] = std::max(e[0], a);
                e[1] = std::min(e[1], a);
            }
        }
        for (const auto& e : ends) out.push_back(std::uint8_t(e[0])), out.push_back(std::uint8_t(e[1]));
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
                const auto& e = ends[std::size_t(x / 4)];
                int selector = 0;
                // Each selector is tried through the decoder's own rule. With ends 255 and 0, an
                // alpha of 200 is 19 away from selector 2 (219) and 18 from selector 3 (182), so 3
                // wins; ties go to the lower selector.
                for (int s = 1; s < 8; ++s) {
                    if (std::abs(v3d_DrvD3dNrmAlpha(e[0], e[1], s) - alphas[i]) <
                        std::abs(v3d_DrvD3dNrmAlpha(e[0], e[1], selector) - alphas[i])) {
                        selector = s;
                    }
                }
                const int code = (v3d_DrvD3dNrmNearest(normals[i]) << 3) | selector;
                out.push_back(std::uint8_t(code & 0xFF));
                out.push_back(std::uint8_t(code >> 8));
            }
        }
    }
    return out;
}
