/*
 * Does integer arithmetic on counts and extents, and walks pixel buffers row by row or word by
 * word. The two mip filters check spans against a pixel count first, then build each result from
 * the same byte-wise average. Copies and conversions work on raw pointers, stepping by signed byte
 * pitches, and check only that width and height are positive.
 */
#include "drv/util/pixel.h"

#include <cstring>
#include <iterator>
#include <string>

namespace {

struct PrimShape {
    int base;
    int div;
};

// Indexed by the primitive type: the vertices a primitive needs beyond the shared ones, per primitive.
constexpr PrimShape kPrimShapes[] = {{0, 1}, {0, 2}, {1, 1}, {0, 3}, {2, 1}, {2, 1}};

// The position in the table is the bit number, so the order must follow the flag bits. Each word
// carries its own separating blank.
constexpr const char* kTexPropWords[] = {
    "RenderTarget ",  "Rect ",   "Volume ", "Cube ",  "Mipmap ",       "Compress ",
    "Dynamic ",       "Signed ", "Float ",  "Depth ", "8BitsPerComp ", "16BitsPerComp ",
    "32BitsPerComp ", "Comp1 ",  "Comp2 ",  "Comp3 ", "Comp4 ",        "AlphaIsMask ",
};

// Zero means "nothing to do" to the filters. Extents are widened before multiplying, so the
// product is not formed in int.
std::size_t PixelCount(int w, int h, int d = 1) {
    if (w <= 0 || h <= 0 || d <= 0) return 0;
    return std::size_t(w) * std::size_t(h) * std::size_t(d);
}

// The pitch is signed, so a negative one walks towards lower addresses.
const std::byte* Row(const void* base, std::ptrdiff_t pitch, int y) {
    return static_cast<const std::byte*>(base) + pitch * y;
}

std::byte* Row(void* base, std::ptrdiff_t pitch, int y) {
    return static_cast<std::byte*>(base) + pitch * y;
}

void CopyRows(int w, int h, int bytesPerPixel, const void* src, std::ptrdiff_t srcPitch, void* dst,
              std::ptrdiff_t dstPitch) {
    if (w <= 0 || h <= 0) return;
    const std::size_t rowBytes = std::size_t(w) * std::size_t(bytesPerPixel);
    // One block copy is right only when neither side has padding. Three 24-bit pixels fill 9
    // bytes; with a pitch of 12, the 3 bytes between rows must be skipped.
    if (srcPitch == std::ptrdiff_t(rowBytes) && dstPitch == std::ptrdiff_t(rowBytes)) {
        std::memcpy(dst, src, rowBytes * std::size_t(h));
        return;
    }
    for (int y = 0; y < h; ++y) std::memcpy(Row(dst, dstPitch, y), Row(src, srcPitch, y), rowBytes);
}

/// The 2x2 tree of floor averages over the source pixels of destination pixel (x, y).
std::uint32_t Box2x2(const std::uint32_t* src, std::size_t srcW, std::size_t x, std::size_t y) {
    // With srcW 4, pixel (1, 1) starts at word 2*4 + 2 = 10 and reads words 10, 11, 14 and 15.
    const std::uint32_t* top = src + 2 * y * srcW + 2 * x;
    const std::uint32_t* bottom = top + srcW;
    // Each step rounds down: bytes 1, 2 over 2, 2 give 1 and 2, then 1, though their mean is 1.75.
    return v3d_DrvUtilAverage(v3d_DrvUtilAverage(top[0], top[1]), v3d_DrvUtilAverage(bottom[0], bottom[1]));
}

}  // namespace

int v3d_DrvUtilPrimCount(v3d_DrvGfxPrim prim, int n) {
    const int type = int(prim);
    if (type < 0 || type >= int(std::size(kPrimShapes))) return 0;
    // Seven triangle indices give 7 / 3 = 2, the leftover being ignored; a strip of five gives 5 -
    // 2 = 3.
    return (n - kPrimShapes[type].base) / kPrimShapes[type].div;
}

bool v3d_DrvUtilIsPow2(int v) {
    const auto u = static_cast<std::uint32_t>(v);
    // u & (u - 1) clears the lowest set bit: 8 & 7 is 0, but 12 & 11 leaves 8. Zero would pass
    // that test, hence the first check.
    return u != 0 && (u & (u - 1)) == 0;
}

int v3d_DrvUtilLog2(int v) {
    int halvings = 0;
    for (; v >= 2; v >>= 1) ++halvings;
    return halvings;
}

int v3d_DrvUtilLog2Ceil(int n) {
    if (n <= 1) return 0;
    // Subtracting one keeps exact powers in place: 8 gives 1 + log2(7) = 3, 9 gives 1 + log2(8) =
    // 4.
    return 1 + v3d_DrvUtilLog2(n - 1);
}

std::uint32_t v3d_DrvUtilAverage(std::uint32_t a, std::uint32_t b) {
    // Halving first keeps sums within their byte; the 7F masks drop the bit shifted in from the
    // byte above. The first term restores the one lost when both are odd: 5 and 3 give 1 + 2 + 1 =
    // 4.
    return (a & b & 0x01010101u) + ((a >> 1) & 0x7F7F7F7Fu) + ((b >> 1) & 0x7F7F7F7Fu);
}

void v3d_DrvUtilDownsample2x2(int w, int h, std::span<const std::uint32_t> src, std::span<std::uint32_t> dst) {
    const std::size_t count = PixelCount(w, h);
    if (count == 0 || dst.size() < count || src.size() < 4 * count) return;
    const std::size_t srcW = 2 * std::size_t(w);
    for (std::size_t y = 0; y < std::size_t(h); ++y)
        for (std::size_t x = 0; x < std::size_t(w); ++x) dst[y * std::size_t(w) + x] = Box2x2(src.data(), srcW, x, y);
}

void v3d_DrvUtilDownsample2x2x2(int w, int h, int d, std::span<const std::uint32_t> src, std::span<std::uint32_t> dst) {
    const std::size_t count = PixelCount(w, h, d);
    if (count == 0 || dst.size() < count || src.size() < 8 * count) return;
    const std::size_t srcW = 2 * std::size_t(w);
    // In words: a source slice is 2w by 2h, four times the destination slice.
    const std::size_t srcSlice = 4 * PixelCount(w, h);
    std::size_t i = 0;
    for (std::size_t z = 0; z < std::size_t(d); ++z) {
        const std::uint32_t* near = src.data() + 2 * z * srcSlice;
        const std::uint32_t* far = near + srcSlice;
        for (std::size_t y = 0; y < std::size_t(h); ++y)
            for (std::size_t x = 0; x < std::size_t(w); ++x)
                dst[i++] = v3d_DrvUtilAverage(Box2x2(far, srcW, x, y), Box2x2(near, srcW, x, y));
    }
}

void v3d_DrvUtilCopyRows32(int w, int h, const void* src, std::ptrdiff_t srcPitch, void* dst, std::ptrdiff_t dstPitch) {
    CopyRows(w, h, 4, src, srcPitch, dst, dstPitch);
}

void v3d_DrvUtilCopyRows24(int w, int h, const void* src, std::ptrdiff_t srcPitch, void* dst, std::ptrdiff_t dstPitch) {
    CopyRows(w, h, 3, src, srcPitch, dst, dstPitch);
}

// The buffers must not overlap, since the output gains a byte on the input with each pixel.
void v3d_DrvUtilRgbToRgba(int w, int h, const void* src, std::ptrdiff_t srcPitch, void* dst, std::ptrdiff_t dstPitch) {
    if (w <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y) {
        const std::byte* in = Row(src, srcPitch, y);
        std::byte* out = Row(dst, dstPitch, y);
        for (int x = 0; x < w; ++x, in += 3, out += 4) {
            std::memcpy(out, in, 3);
            out[3] = std::byte{255};
        }
    }
}

void v3d_DrvUtilRgbaToRgb(int w, int h, const void* src, std::ptrdiff_t srcPitch, void* dst, std::ptrdiff_t dstPitch) {
    if (w <= 0 || h <= 0) return;
    for (int y = 0; y < h; ++y) {
        const std::byte* in = Row(src, srcPitch, y);
        std::byte* out = Row(dst, dstPitch, y);
        for (int x = 0; x < w; ++x, in += 4, out += 3) std::memcpy(out, in, 3);
    }
}

v3d_CUtilStr v3d_DrvUtilTexPropNames(v3d_DrvGfxTexProp props) {
    std::string text;
    // Bits 0 and 3 give "RenderTarget Cube "; the loop after this one trims the last blank.
    for (std::size_t bit = 0; bit < std::size(kTexPropWords); ++bit)
        if ((std::uint32_t(props) >> bit) & 1u) text += kTexPropWords[bit];
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
    return v3d_CUtilStr(std::string_view(text));
}
