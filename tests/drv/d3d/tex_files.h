// Image files for the texture-loading tests, written byte by byte as their formats lay them out: DDS
// files (2D with levels, cube maps, volumes; DXT blocks or A8R8G8B8 pixels) and files of the engine's
// own normal-map format, and a stream over such bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "drv/d3d/tex_nrm.h"
#include "util/base/ptr.h"
#include "util/stream/mem_stream.h"

namespace {

using FileBytes = std::vector<std::uint8_t>;

inline void Put32(FileBytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

struct DdsSpec {
    int width = 4;
    int height = 4;
    /// Above 1: a volume.
    int depth = 1;
    int levels = 1;
    bool cube = false;
    /// DXT1 or DXT5 blocks, else A8R8G8B8 pixels.
    std::uint32_t fourCc = 0;
    std::uint8_t skipRequest = 0;
    std::uint8_t noDrop = 0;
};

constexpr std::uint32_t FourCc(const char (&code)[5]) {
    return std::uint32_t(code[0]) | (std::uint32_t(code[1]) << 8) | (std::uint32_t(code[2]) << 16) |
           (std::uint32_t(code[3]) << 24);
}

/// Texel (x, y, z) of a level of a face as a bitmap pixel (red, green, blue, alpha bytes); DXT files
/// store blocks of zero bytes instead.
using TexelFn = std::function<std::uint32_t(int face, int level, int x, int y, int z)>;

inline FileBytes WriteDds(const DdsSpec& s, const TexelFn& texel = {}) {
    FileBytes b;
    Put32(b, FourCc("DDS "));
    Put32(b, 124);
    Put32(b, 0x1 | 0x2 | 0x4 | 0x1000 | (s.levels > 1 ? 0x20000 : 0) | (s.depth > 1 ? 0x800000 : 0));
    Put32(b, std::uint32_t(s.height));
    Put32(b, std::uint32_t(s.width));
    Put32(b, 0);
    Put32(b, std::uint32_t(s.depth));
    Put32(b, std::uint32_t(s.levels));
    for (int i = 0; i < 11; ++i) Put32(b, 0);
    b[32] = s.skipRequest;
    b[34] = s.noDrop;
    // Pixel format: 32 bytes.
    Put32(b, 32);
    if (s.fourCc != 0) {
        Put32(b, 0x4);
        Put32(b, s.fourCc);
        for (int i = 0; i < 5; ++i) Put32(b, 0);
    } else {
        Put32(b, 0x40 | 0x1);
        Put32(b, 0);
        Put32(b, 32);
        Put32(b, 0xFF0000);
        Put32(b, 0xFF00);
        Put32(b, 0xFF);
        Put32(b, 0xFF000000u);
    }
    Put32(b, 0x1000 | (s.levels > 1 ? 0x400008 : 0));
    Put32(b, s.cube ? 0xFE00 : (s.depth > 1 ? 0x200000 : 0));
    for (int i = 0; i < 3; ++i) Put32(b, 0);
    for (int face = 0; face < (s.cube ? 6 : 1); ++face) {
        for (int level = 0; level < s.levels; ++level) {
            const int w = std::max(s.width >> level, 1);
            const int h = std::max(s.height >> level, 1);
            const int d = std::max(s.depth >> level, 1);
            if (s.fourCc != 0) {
                const int blockBytes = s.fourCc == FourCc("DXT1") ? 8 : 16;
                b.insert(b.end(), std::size_t((w + 3) / 4) * std::size_t((h + 3) / 4) * std::size_t(blockBytes), 0);
                continue;
            }
            for (int z = 0; z < d; ++z) {
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x) {
                        const std::uint32_t p = texel ? texel(face, level, x, y, z) : 0;
                        // A8R8G8B8 lies in memory as blue, green, red, alpha.
                        b.insert(b.end(),
                                 {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)});
                    }
                }
            }
        }
    }
    return b;
}

/// A file of the own format whose levels are the chain of width by height, count levels long, all of
/// one normal and alpha per level (the normal of level l tilts by l tenths along x).
inline FileBytes WriteNrm(int width, int height, int levels, std::int32_t skipHint = 0, std::uint32_t version = 1) {
    FileBytes b;
    Put32(b, kDrvD3dNrmMagic);
    Put32(b, std::uint32_t(kDrvD3dNrmFormatId));
    Put32(b, std::uint32_t(kDrvD3dNrmFormatId >> 32));
    Put32(b, version);
    Put32(b, std::uint32_t(width));
    Put32(b, std::uint32_t(height));
    Put32(b, std::uint32_t(levels));
    Put32(b, std::uint32_t(skipHint));
    for (int level = 0; level < levels; ++level) {
        const int w = std::max(width >> level, 1);
        const int h = std::max(height >> level, 1);
        const std::vector<v3d_CUtilVec3<float>> normals(std::size_t(w * h), {0.1f * float(level), 0, 1});
        const std::vector<std::uint8_t> alphas(std::size_t(w * h), std::uint8_t(200 - 20 * level));
        const std::vector<std::uint8_t> data = v3d_DrvD3dNrmEncodeLevel(w, h, normals, alphas);
        b.insert(b.end(), data.begin(), data.end());
    }
    return b;
}

inline v3d_CUtilPtr<v3d_CUtilMemStream> StreamOf(std::span<const std::uint8_t> bytes) {
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "test", "image.bin");
    if (!bytes.empty()) stream->Write(int(bytes.size()), bytes.data());
    stream->SetPos(0);
    return stream;
}

}  // namespace
