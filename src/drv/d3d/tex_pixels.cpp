/*
 * Converts images between 32-bit pixels with red in the lowest byte and the memory layouts of
 * Direct3D formats, and shrinks them for mipmaps. Writing and reading check format and size first,
 * then go pixel by pixel for plain formats or block by block for DXT. The block path gathers
 * sixteen pixels, encodes them here and leaves decoding to the shared bitmap decoder. Helpers
 * below rely on those checks and do not repeat them. Destination memory and pitch are taken from
 * the caller as given.
 */
#include "drv/d3d/tex_pixels.h"

#include <algorithm>
#include <cstdlib>

#include "drv/bitmap/dxt.h"
#include "drv/util/pixel.h"

using namespace platform::gpu;

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba Split(std::uint32_t p) {
    return {int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), int(p >> 24)};
}

// Components must already lie in 0 to 255; a larger one would spill into its neighbour.
std::uint32_t Join(int r, int g, int b, int a) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) | (std::uint32_t(a) << 24);
}

/// Bytes of one pixel of a plain format; 0 for block formats and formats not handled.
int PixelBytes(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_Q8W8V8U8: return 4;
        case D3DFMT_A8L8:
        case D3DFMT_V8U8: return 2;
        case D3DFMT_L8:
        case D3DFMT_A8: return 1;
        default: return 0;
    }
}

// Moves the middle of the byte range to signed zero: 128 becomes 0, 255 becomes 127 and 0 becomes
// -128, stored as 0x80. Unsigned undoes it exactly.
std::uint8_t Signed(int v) {
    return std::uint8_t(v - 128);
}
int Unsigned(std::uint8_t v) {
    return int(static_cast<std::int8_t>(v)) + 128;
}

void WritePixel(D3DFORMAT format, std::uint32_t pixel, std::uint8_t* to) {
    const Rgba c = Split(pixel);
    switch (format) {
        case D3DFMT_A8R8G8B8:
            // The format is named from the highest bits down, so in little-endian memory blue
            // comes first and red third, the reverse of the order in the pixel.
            to[0] = std::uint8_t(c.b), to[1] = std::uint8_t(c.g), to[2] = std::uint8_t(c.r);
            to[3] = std::uint8_t(c.a);
            return;
        case D3DFMT_X8R8G8B8:
            to[0] = std::uint8_t(c.b), to[1] = std::uint8_t(c.g), to[2] = std::uint8_t(c.r);
            to[3] = 255;
            return;
        case D3DFMT_Q8W8V8U8:
            to[0] = Signed(c.r), to[1] = Signed(c.g), to[2] = Signed(c.b), to[3] = Signed(c.a);
            return;
        case D3DFMT_A8L8: to[0] = std::uint8_t(c.r), to[1] = std::uint8_t(c.a); return;
        case D3DFMT_V8U8: to[0] = Signed(c.r), to[1] = Signed(c.g); return;
        case D3DFMT_L8: to[0] = std::uint8_t(c.r); return;
        case D3DFMT_A8: to[0] = std::uint8_t(c.a); return;
        default: return;
    }
}

// Channels the format does not hold are filled in: alpha reads as 255, V8U8 gets blue 255, and A8
// gets black. Writing such a pixel back to the same format restores the stored channels.
std::uint32_t ReadPixel(D3DFORMAT format, const std::uint8_t* from) {
    switch (format) {
        case D3DFMT_A8R8G8B8: return Join(from[2], from[1], from[0], from[3]);
        case D3DFMT_X8R8G8B8: return Join(from[2], from[1], from[0], 255);
        case D3DFMT_Q8W8V8U8: return Join(Unsigned(from[0]), Unsigned(from[1]), Unsigned(from[2]), Unsigned(from[3]));
        case D3DFMT_A8L8: return Join(from[0], from[0], from[0], from[1]);
        case D3DFMT_V8U8: return Join(Unsigned(from[0]), Unsigned(from[1]), 255, 255);
        case D3DFMT_L8: return Join(from[0], from[0], from[0], 255);
        case D3DFMT_A8: return Join(0, 0, 0, from[0]);
        default: return 0;
    }
}

int BlockBytes(D3DFORMAT format) {
    return format == D3DFMT_DXT1 ? 8 : 16;
}

// Whatever is neither DXT1 nor DXT3 counts as DXT5, so the format must have passed the block test
// before.
v3d_DrvBitmapDxt DxtKind(D3DFORMAT format) {
    return format == D3DFMT_DXT1 ? v3d_DrvBitmapDxt::Dxt1
                                 : (format == D3DFMT_DXT3 ? v3d_DrvBitmapDxt::Dxt3 : v3d_DrvBitmapDxt::Dxt5);
}

// Block compression

int To565(const Rgba& c) {
    const int r = (c.r * 31 + 127) / 255;
    const int g = (c.g * 63 + 127) / 255;
    const int b = (c.b * 31 + 127) / 255;
    return (r << 11) | (g << 5) | b;
}

// Repeating the top bits in the freed low ones stretches the range fully: 31 becomes 255 and 0
// stays 0, while 16 becomes 132.
Rgba From565(int v) {
    const int r = (v >> 11) & 31;
    const int g = (v >> 5) & 63;
    const int b = v & 31;
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255};
}

// Squared distance, which orders like the true one and needs no root. Alpha is left out; the
// largest value, 195075, fits an int easily.
int Distance(const Rgba& a, const Rgba& b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

void PutLe(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = std::uint8_t(value >> (8 * i));
}

/// The colour half of a block in four-colour form (first end above the second, or both equal).
void EncodeColour(const std::uint32_t (&pixels)[16], std::uint8_t* out) {
    Rgba c[16];
    for (int i = 0; i < 16; ++i) c[i] = Split(pixels[i]);
    int far0 = 0;
    int far1 = 0;
    // Starting below zero makes the first pair count even when all sixteen pixels are equal and
    // each distance is 0.
    int best = -1;
    for (int i = 0; i < 16; ++i) {
        for (int j = i + 1; j < 16; ++j) {
            const int d = Distance(c[i], c[j]);
            if (d > best) best = d, far0 = i, far1 = j;
        }
    }
    int e0 = To565(c[far0]);
    int e1 = To565(c[far1]);
    // A DXT1 decoder reads a first end that is not above the second as the three-colour form,
    // where index 3 is transparent. The swap keeps the block in four-colour form; it comes before
    // the indices are chosen, as they refer to the ends in this order.
    if (e0 < e1) std::swap(e0, e1);
    std::uint32_t indices = 0;
    // Colours that differ slightly may still round to the same 565 value. The indices then stay 0,
    // so each pixel takes the first end and none can hit the transparent index.
    if (e0 != e1) {
        const Rgba a = From565(e0);
        const Rgba b = From565(e1);
        // Matching is done against the ends as they expand from 565, not against the source
        // colours, so their rounding error is taken into account. Between 255 and 0 the two middle
        // values are 170 and 85.
        const Rgba palette[4] = {a,
                                 b,
                                 {(2 * a.r + b.r + 1) / 3, (2 * a.g + b.g + 1) / 3, (2 * a.b + b.b + 1) / 3, 255},
                                 {(a.r + 2 * b.r + 1) / 3, (a.g + 2 * b.g + 1) / 3, (a.b + 2 * b.b + 1) / 3, 255}};
        for (int i = 0; i < 16; ++i) {
            int chosen = 0;
            for (int k = 1; k < 4; ++k)
                if (Distance(c[i], palette[k]) < Distance(c[i], palette[chosen])) chosen = k;
            // Two bits per pixel, the first pixel in the lowest.
            indices |= std::uint32_t(chosen) << (2 * i);
        }
    }
    PutLe(out, std::uint64_t(e0), 2);
    PutLe(out + 2, std::uint64_t(e1), 2);
    PutLe(out + 4, indices, 4);
}

// Four bits per pixel, rounded to the nearest of sixteen levels: an alpha of 128 is stored as (128
// * 15 + 127) / 255 = 8.
void EncodeExplicitAlpha(const std::uint32_t (&pixels)[16], std::uint8_t* out) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= std::uint64_t((Split(pixels[i]).a * 15 + 127) / 255) << (4 * i);
    PutLe(out, bits, 8);
}

void EncodeInterpolatedAlpha(const std::uint32_t (&pixels)[16], std::uint8_t* out) {
    int high = 0;
    int low = 255;
    for (std::uint32_t p : pixels) {
        high = std::max(high, Split(p).a);
        low = std::min(low, Split(p).a);
    }
    // The higher alpha goes first, which selects the form with six values in between. Equal ends
    // leave all indices 0, and every pixel then reads the first end exactly.
    std::uint64_t bits = std::uint64_t(high) | (std::uint64_t(low) << 8);
    if (high != low) {
        int levels[8] = {high, low};
        // Fills entries 2 to 7 from near the high end down to near the low one: for 255 and 0,
        // entry 2 is 219 and entry 7 is 36.
        for (int k = 1; k < 7; ++k) levels[k + 1] = ((7 - k) * high + k * low + 3) / 7;
        for (int i = 0; i < 16; ++i) {
            const int a = Split(pixels[i]).a;
            int chosen = 0;
            for (int k = 1; k < 8; ++k)
                if (std::abs(a - levels[k]) < std::abs(a - levels[chosen])) chosen = k;
            // The two ends take bits 0 to 15 and the sixteen 3-bit indices the remaining 48, so
            // the word is exactly full.
            bits |= std::uint64_t(chosen) << (16 + 3 * i);
        }
    }
    PutLe(out, bits, 8);
}

bool WriteBlocks(D3DFORMAT format, int width, int height, std::span<const std::uint32_t> src, std::uint8_t* dst,
                 std::ptrdiff_t dstPitch) {
    for (int by = 0; by < (height + 3) / 4; ++by) {
        // For block formats the pitch is the distance between rows of blocks, so it is multiplied
        // by the block row and not by the pixel row.
        std::uint8_t* row = dst + std::ptrdiff_t(by) * dstPitch;
        for (int bx = 0; bx < (width + 3) / 4; ++bx) {
            // Pixels past an edge repeat the last row or column, so that they pull no colour in.
            std::uint32_t block[16];
            for (int y = 0; y < 4; ++y) {
                const int sy = std::min(by * 4 + y, height - 1);
                for (int x = 0; x < 4; ++x) {
                    // With a width of 5 the second block has one real column, and all four of its
                    // columns read source column 4.
                    const int sx = std::min(bx * 4 + x, width - 1);
                    block[y * 4 + x] = src[std::size_t(sy) * std::size_t(width) + std::size_t(sx)];
                }
            }
            v3d_DrvD3dEncodeDxtBlock(format, block, row + std::ptrdiff_t(bx) * BlockBytes(format));
        }
    }
    return true;
}

bool ReadBlocks(D3DFORMAT format, int width, int height, const std::uint8_t* src, std::ptrdiff_t srcPitch,
                std::span<std::uint32_t> dst) {
    for (int by = 0; by < (height + 3) / 4; ++by) {
        const std::uint8_t* row = src + std::ptrdiff_t(by) * srcPitch;
        for (int bx = 0; bx < (width + 3) / 4; ++bx) {
            std::uint32_t block[16];
            v3d_DrvBitmapDecodeDxtBlock(DxtKind(format), row + std::ptrdiff_t(bx) * BlockBytes(format), block);
            // A block is decoded whole, but just the pixels inside the image are stored. For a
            // width of 5 the second block gives one column; without the bounds its other columns
            // would land in the next row or past the end.
            for (int y = 0; y < 4 && by * 4 + y < height; ++y) {
                for (int x = 0; x < 4 && bx * 4 + x < width; ++x) {
                    dst[std::size_t(by * 4 + y) * std::size_t(width) + std::size_t(bx * 4 + x)] = block[y * 4 + x];
                }
            }
        }
    }
    return true;
}

// The signs are tested before the casts, since a negative extent would turn into a huge unsigned
// number.
bool Fits(int width, int height, std::size_t size) {
    return width > 0 && height > 0 && std::size_t(width) * std::size_t(height) <= size;
}

}  // namespace

bool v3d_DrvD3dIsBlockFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool v3d_DrvD3dPixelsSupported(D3DFORMAT format) {
    return PixelBytes(format) > 0 || v3d_DrvD3dIsBlockFormat(format);
}

bool v3d_DrvD3dWritePixels(D3DFORMAT format, int width, int height, std::span<const std::uint32_t> src, void* dst,
                           std::ptrdiff_t dstPitch) {
    if (!v3d_DrvD3dPixelsSupported(format) || !Fits(width, height, src.size())) return false;
    auto* bytes = static_cast<std::uint8_t*>(dst);
    // Block formats must branch off here, because PixelBytes gives 0 for them.
    if (v3d_DrvD3dIsBlockFormat(format)) return WriteBlocks(format, width, height, src, bytes, dstPitch);
    const int size = PixelBytes(format);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bytes + std::ptrdiff_t(y) * dstPitch;
        for (int x = 0; x < width; ++x)
            WritePixel(format, src[std::size_t(y) * std::size_t(width) + x], row + x * size);
    }
    return true;
}

bool v3d_DrvD3dReadPixels(D3DFORMAT format, int width, int height, const void* src, std::ptrdiff_t srcPitch,
                          std::span<std::uint32_t> dst) {
    if (!v3d_DrvD3dPixelsSupported(format) || !Fits(width, height, dst.size())) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(src);
    if (v3d_DrvD3dIsBlockFormat(format)) return ReadBlocks(format, width, height, bytes, srcPitch, dst);
    const int size = PixelBytes(format);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bytes + std::ptrdiff_t(y) * srcPitch;
        for (int x = 0; x < width; ++x)
            dst[std::size_t(y) * std::size_t(width) + x] = ReadPixel(format, row + x * size);
    }
    return true;
}

void v3d_DrvD3dEncodeDxtBlock(D3DFORMAT format, const std::uint32_t (&pixels)[16], std::uint8_t* out) {
    switch (format) {
        case D3DFMT_DXT1: EncodeColour(pixels, out); return;
        case D3DFMT_DXT3:
            // The alpha half fills the first 8 bytes and the colour half the last 8, in DXT3 and
            // DXT5 alike.
            EncodeExplicitAlpha(pixels, out);
            EncodeColour(pixels, out + 8);
            return;
        case D3DFMT_DXT5:
            EncodeInterpolatedAlpha(pixels, out);
            EncodeColour(pixels, out + 8);
            return;
        default: return;
    }
}

void v3d_DrvD3dHalvePixels(int width, int height, std::span<const std::uint32_t> src, std::span<std::uint32_t> dst) {
    v3d_DrvD3dHalveVolume(width, height, 1, src, dst);
}

void v3d_DrvD3dHalveVolume(int width, int height, int depth, std::span<const std::uint32_t> src,
                           std::span<std::uint32_t> dst) {
    const int w = v3d_DrvD3dLevelExtent(width, 1);
    const int h = v3d_DrvD3dLevelExtent(height, 1);
    const int d = v3d_DrvD3dLevelExtent(depth, 1);
    // Nothing is written when an extent is below 1 or either span is too short. The smaller
    // extents are at least 1 even then, so the test of the source extents is needed as well.
    if (width < 1 || height < 1 || depth < 1 || src.size() < std::size_t(width) * height * depth ||
        dst.size() < std::size_t(w) * h * d) {
        return;
    }
    auto at = [&](int x, int y, int z) {
        return src[(std::size_t(z) * height + std::size_t(y)) * std::size_t(width) + std::size_t(x)];
    };
    // Averages one two by two square within a slice. The clamps matter for an extent of 1, where
    // both coordinates become 0 and the single row or column is averaged with itself. A width of 5
    // gives two output pixels, read from columns 0 to 3.
    auto slice = [&](int x, int y, int z) {
        const int x0 = std::min(2 * x, width - 1);
        const int x1 = std::min(2 * x + 1, width - 1);
        const int y0 = std::min(2 * y, height - 1);
        const int y1 = std::min(2 * y + 1, height - 1);
        // The average is floored at each stage, so the nesting affects the result: 3 and 0 above 1
        // and 0 give 1 and 0, then 0, although their mean is 1.
        return v3d_DrvUtilAverage(v3d_DrvUtilAverage(at(x0, y0, z), at(x1, y0, z)),
                                  v3d_DrvUtilAverage(at(x0, y1, z), at(x1, y1, z)));
    };
    for (int z = 0; z < d; ++z) {
        const int z0 = std::min(2 * z, depth - 1);
        const int z1 = std::min(2 * z + 1, depth - 1);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t a = slice(x, y, z0);
                // With a depth of 1 both slice numbers are 0, and the slice is taken as it is
                // without being computed twice.
                dst[(std::size_t(z) * h + y) * std::size_t(w) + x] =
                    z0 == z1 ? a : v3d_DrvUtilAverage(a, slice(x, y, z1));
            }
        }
    }
}
