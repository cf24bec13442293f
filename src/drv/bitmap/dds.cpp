/*
 * Turns the bytes of a DDS file into one bitmap, in stages that each refuse with a short text. The
 * header is read into plain numbers, from which ReadLayout settles how a pixel or block is stored
 * and ReadShape how many levels, faces and slices follow. Together these give the byte size of a
 * face, which is compared with the data before the bitmap is made. The final loop then writes the
 * top level of each face and slice below the last, through the DXT decoder or the channel masks.
 */
#include "drv/bitmap/dds.h"

#include <algorithm>
#include <bit>

#include "drv/bitmap/dxt.h"
#include "platform/pixel_channel.h"
#include "util/stream/byte_order.h"

namespace {

// Header flags and capabilities, as the format defines them.
constexpr std::uint32_t kFlagMipCount = 0x20000;
constexpr std::uint32_t kFlagDepth = 0x800000;
constexpr std::uint32_t kPixelAlpha = 0x1;
constexpr std::uint32_t kPixelAlphaOnly = 0x2;
constexpr std::uint32_t kPixelFourCC = 0x4;
constexpr std::uint32_t kPixelRgb = 0x40;
constexpr std::uint32_t kPixelLuminance = 0x20000;
constexpr std::uint32_t kCaps2Cube = 0x200;
constexpr std::uint32_t kCaps2CubeFaces = 0xFC00;
constexpr std::uint32_t kCaps2Volume = 0x200000;

// Larger extents exist in no device this reads for, and would only let damaged counts grow sums.
constexpr std::uint32_t kMaxExtent = 32768;

// The first character lands in the low byte, so the result equals a little-endian read of the same
// four bytes: "DDS " gives 0x20534444.
constexpr std::uint32_t FourCC(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

struct Header {
    std::uint32_t flags, height, width, depth, mipCount;
    std::uint32_t pixelFlags, fourCC, bitCount, masks[4];
    std::uint32_t caps2;
};

// Offsets count from the signature, and the last read ends at byte 116, so the caller must have
// checked the length first.
Header ParseHeader(std::span<const std::uint8_t> b) {
    const auto u32 = [&](int offset) { return v3d_UtilDecodeU32LE(&b[std::size_t(offset)]); };
    return {
        u32(8),  u32(12), u32(16), u32(24), u32(28), u32(80), u32(84), u32(88), {u32(92), u32(96), u32(100), u32(104)},
        u32(112)};
}

/// Whether the set bits of the mask, if any, are contiguous.
bool IsBitRun(std::uint32_t mask) {
    // countr_zero would give 32 here, and shifting a 32-bit value by 32 is undefined.
    if (mask == 0) return true;
    const std::uint32_t run = mask >> std::countr_zero(mask);
    // Adding one to a solid run clears all its bits: 0x7E0 shifts to 0x3F, and 0x3F & 0x40 is 0. A
    // gap leaves a bit standing, as 5 & 6 is 4. A full 32-bit mask wraps to 0 and passes.
    return (run & (run + 1)) == 0;
}

using Channel = platform::PixelChannel;

/// The decoder of one pixel layout.
struct Layout {
    bool compressed = false;
    v3d_DrvBitmapDxt dxt = v3d_DrvBitmapDxt::Dxt1;
    int pixelBytes = 0;
    bool luminance = false;
    bool alphaOnly = false;
    // For luminance pixels, red holds the luminance channel and green and blue stay unused.
    Channel red{0}, green{0}, blue{0}, alpha{0};

    // Rows are taken as tightly packed: 3 by 2 pixels of 24 bits are 18 bytes. A 5 by 5 DXT1 image
    // needs 2 by 2 blocks, 32 bytes.
    std::int64_t SliceBytes(std::int64_t w, std::int64_t h) const {
        return compressed ? v3d_DrvBitmapDxtImageBytes(dxt, w, h) : w * h * pixelBytes;
    }
    std::uint32_t Pixel(const std::uint8_t* p) const {
        std::uint32_t value = 0;
        // The masks apply to the pixel as a little-endian number, so the bytes 34 12 become
        // 0x1234.
        for (int i = 0; i < pixelBytes; ++i) value |= std::uint32_t(p[i]) << (8 * i);
        const std::uint8_t a = alpha.IsPresent() ? alpha.Read(value) : 255;
        if (alphaOnly) return v3d_DrvBitmapRgba(0, 0, 0, a);
        if (luminance) {
            const std::uint8_t l = red.Read(value);
            return v3d_DrvBitmapRgba(l, l, l, a);
        }
        // A missing colour channel reads as 0, whereas missing alpha reads as 255, opaque.
        const auto channel = [&](const Channel& c) { return c.IsPresent() ? c.Read(value) : std::uint8_t(0); };
        return v3d_DrvBitmapRgba(channel(red), channel(green), channel(blue), a);
    }
};

/// Empty when the pixel format is one this decoder reads.
std::string_view ReadLayout(const Header& h, Layout& layout) {
    // The four-character code takes precedence: bit count and masks are not looked at for block
    // formats.
    if (h.pixelFlags & kPixelFourCC) {
        constexpr struct {
            std::uint32_t code;
            v3d_DrvBitmapDxt kind;
        } kBlockFormats[] = {{FourCC("DXT1"), v3d_DrvBitmapDxt::Dxt1},
                             {FourCC("DXT3"), v3d_DrvBitmapDxt::Dxt3},
                             {FourCC("DXT5"), v3d_DrvBitmapDxt::Dxt5}};
        for (const auto& format : kBlockFormats) {
            if (h.fourCC != format.code) continue;
            layout.compressed = true;
            layout.dxt = format.kind;
            return {};
        }
        return "unsupported compression";
    }
    if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32) return "unsupported pixel depth";
    layout.pixelBytes = int(h.bitCount / 8);
    // 32 bits need their own case because 1u << 32 is undefined; 16 bits give 0xFFFF.
    const std::uint32_t usable = h.bitCount == 32 ? 0xFFFFFFFFu : (1u << h.bitCount) - 1;
    for (const std::uint32_t mask : h.masks) {
        if ((mask & ~usable) != 0) return "channel mask outside the pixel";
        if (!IsBitRun(mask)) return "channel mask with gaps";
    }
    // Alpha is set before the branches below, which return early. Without either flag its mask is
    // ignored, so the spare byte of X8R8G8B8 does not become transparency.
    if (h.pixelFlags & (kPixelAlpha | kPixelAlphaOnly)) layout.alpha = Channel(h.masks[3]);
    if (h.pixelFlags & kPixelRgb) {
        layout.red = Channel(h.masks[0]);
        layout.green = Channel(h.masks[1]);
        layout.blue = Channel(h.masks[2]);
        return {};
    }
    if (h.pixelFlags & kPixelLuminance) {
        if (h.masks[0] == 0) return "no luminance mask";
        layout.luminance = true;
        layout.red = Channel(h.masks[0]);
        return {};
    }
    if (h.pixelFlags & kPixelAlphaOnly) {
        if (h.masks[3] == 0) return "no alpha mask";
        layout.alphaOnly = true;
        return {};
    }
    return "unsupported pixel format";
}

/// How the levels, faces and slices of the file are laid out.
struct Shape {
    std::int64_t width = 1, height = 1, depth = 1;
    int levels = 1;
    int faces = 1;

    // Each level halves the extent, but never below 1: an 8 by 2 image has 2 by 1 at level 2,
    // where 2 >> 2 alone would give 0.
    std::int64_t Extent(std::int64_t top, int level) const { return std::max<std::int64_t>(1, top >> level); }
    /// Bytes of all levels of one face.
    std::int64_t FaceBytes(const Layout& layout) const {
        std::int64_t total = 0;
        for (int l = 0; l < levels; ++l)
            total += layout.SliceBytes(Extent(width, l), Extent(height, l)) * Extent(depth, l);
        return total;
    }
};

std::string_view ReadShape(const Header& h, Shape& shape) {
    if (h.width < 1 || h.height < 1 || h.width > kMaxExtent || h.height > kMaxExtent) return "bad extent";
    shape.width = h.width;
    shape.height = h.height;
    // Depth counts only when both the capability and the flag are set; otherwise the header's
    // value is ignored and depth stays 1.
    if ((h.caps2 & kCaps2Volume) && (h.flags & kFlagDepth)) {
        if (h.depth < 1 || h.depth > kMaxExtent) return "bad depth";
        shape.depth = h.depth;
    }
    if (h.caps2 & kCaps2Cube) {
        if (shape.depth > 1) return "cube map with depth";
        if (h.width != h.height) return "cube map with unequal sides";
        // A cube map may hold fewer than six faces: 0xC00 has two bits set, so two faces are
        // expected.
        shape.faces = std::popcount(h.caps2 & kCaps2CubeFaces);
        if (shape.faces == 0) return "cube map without faces";
    }
    // The longest possible chain halves the largest side down to 1: 256 gives 9 levels, and 5
    // gives 3 (5, 2, 1).
    const int fullChain = std::bit_width(std::uint32_t(std::max({shape.width, shape.height, shape.depth})));
    if ((h.flags & kFlagMipCount) && h.mipCount > 1) {
        // This also keeps the shift in Extent at 15 or less, as no side exceeds 32768. A count of
        // 0 or 1 means the top level alone.
        if (h.mipCount > std::uint32_t(fullChain)) return "more mip levels than the extent allows";
        shape.levels = int(h.mipCount);
    }
    return {};
}

}  // namespace

bool v3d_DrvBitmapIsDds(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && v3d_UtilDecodeU32LE(bytes.data()) == FourCC("DDS ");
}

v3d_CDrvBitmapDecoded v3d_DrvBitmapDecodeDds(std::span<const std::uint8_t> bytes) {
    if (!v3d_DrvBitmapIsDds(bytes)) return v3d_CDrvBitmapDecoded::Refused("no signature");
    if (bytes.size() < std::size_t(v3d_DrvBitmapDdsHeaderSize)) return v3d_CDrvBitmapDecoded::Refused("no header");
    // The size field leaves out the four signature bytes, hence 124 and not 128.
    if (v3d_UtilDecodeU32LE(&bytes[4]) != 124) return v3d_CDrvBitmapDecoded::Refused("unknown header size");
    const Header h = ParseHeader(bytes);
    Layout layout;
    if (const std::string_view problem = ReadLayout(h, layout); !problem.empty())
        return v3d_CDrvBitmapDecoded::Refused(problem);
    Shape shape;
    if (const std::string_view problem = ReadShape(h, shape); !problem.empty())
        return v3d_CDrvBitmapDecoded::Refused(problem);

    const std::span<const std::uint8_t> data = bytes.subspan(std::size_t(v3d_DrvBitmapDdsHeaderSize));
    const std::int64_t faceBytes = shape.FaceBytes(layout);
    // The extent limits keep this product far inside 64 bits: a volume's top level is at most 2^47
    // bytes. Bytes left over after the last face are accepted.
    if (faceBytes * shape.faces > std::int64_t(data.size())) return v3d_CDrvBitmapDecoded::Refused("truncated");
    const std::int64_t rows = shape.height * shape.depth * shape.faces;
    // Must come before the narrowing to int below. A full cube map of side 64 asks for 64 by 384
    // pixels.
    if (!v3d_DrvBitmapFits(shape.width, rows)) return v3d_CDrvBitmapDecoded::Refused("too large");

    const int w = int(shape.width);
    const int h1 = int(shape.height);
    const std::int64_t sliceBytes = layout.SliceBytes(shape.width, shape.height);
    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap = new v3d_CUtilBitmap(w, int(rows));
    int top = 0;
    for (int face = 0; face < shape.faces; ++face) {
        // top runs on across faces and is not reset, so each image starts right below the previous
        // one, also after the continue below.
        for (std::int64_t slice = 0; slice < shape.depth; ++slice, top += h1) {
            // Faces lie a whole mip chain apart, but slices only one top-level slice, since all
            // slices of level 0 come before level 1. The size check above keeps each range inside
            // the data.
            const std::span<const std::uint8_t> pixels =
                data.subspan(std::size_t(face * faceBytes + slice * sliceBytes), std::size_t(sliceBytes));
            if (layout.compressed) {
                v3d_DrvBitmapDecodeDxtImage(layout.dxt, w, h1, pixels, *bitmap, top);
                continue;
            }
            for (int y = 0; y < h1; ++y)
                for (int x = 0; x < w; ++x)
                    bitmap->At(x, top + y) = layout.Pixel(
                        &pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * std::size_t(layout.pixelBytes)]);
        }
    }
    return {bitmap, {}};
}
