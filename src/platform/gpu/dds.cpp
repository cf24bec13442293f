/*
 * Parses a DDS file into a description plus one byte range per face and level, and converts pixels
 * with unusual channel masks to 32-bit ones. ReadDds checks the header, lets ChooseFormat pick a
 * Direct3D format, then walks the data, cutting pieces whose length comes from StoredLevelSize.
 * When masks are set, the pieces still hold the file's own pixel layout and must go through
 * ConvertMaskedPixels; otherwise they can be copied as they are. The pieces refer to the caller's
 * bytes, which must outlive the result.
 */
#include "platform/gpu/dds.h"

#include <bit>

#include "platform/gpu/formats.h"
#include "platform/pixel_channel.h"

namespace platform::gpu {

namespace {

constexpr DWORD kMagic = MakeFourCC('D', 'D', 'S', ' ');
// Four bytes of magic and the 124-byte header. Offsets passed to Read32 count from the start of
// the file, magic included.
constexpr std::size_t kHeaderSize = 4 + 124;
// Also keeps size arithmetic small: 16384 cubed times 4 bytes is 2 to the 44th, well within 64
// bits.
constexpr UINT kMaxExtent = 16384;

// Header flags and capability bits of the DDS format.
constexpr DWORD kMipMapCount = 0x20000;
constexpr DWORD kAlphaPixels = 0x1;
constexpr DWORD kAlphaOnly = 0x2;
constexpr DWORD kFourCc = 0x4;
constexpr DWORD kRgb = 0x40;
// Same value as kMipMapCount, but tested against the pixel format flags at offset 80, not the
// header flags at offset 8.
constexpr DWORD kLuminance = 0x20000;
constexpr DWORD kCubeMap = 0x200;
constexpr DWORD kAllFaces = 0xFC00;
constexpr DWORD kVolume = 0x200000;

// Reads little-endian whatever the host order. There is no bounds check: the header size test in
// ReadDds has to come first. Bytes are widened before shifting so that a high top byte does not
// land in a sign bit.
DWORD Read32(std::span<const std::uint8_t> file, std::size_t offset) {
    return DWORD{file[offset]} | (DWORD{file[offset + 1]} << 8) | (DWORD{file[offset + 2]} << 16) |
           (DWORD{file[offset + 3]} << 24);
}

/// The format the file's pixel format gives, and the masks when it has to be converted.
bool ChooseFormat(std::span<const std::uint8_t> file, DdsImage& image) {
    const DWORD flags = Read32(file, 80);
    const DWORD fourCc = Read32(file, 84);
    const DWORD bits = Read32(file, 88);
    // The alpha mask counts only if the flags announce alpha; otherwise it becomes 0, which later
    // means opaque.
    const DdsPixelMasks masks{int(bits / 8), Read32(file, 92), Read32(file, 96), Read32(file, 100),
                              (flags & (kAlphaPixels | kAlphaOnly)) ? Read32(file, 104) : 0};
    // A format code takes precedence over the masks. Besides DXT codes the field may hold a plain
    // D3DFORMAT number.
    if (flags & kFourCc) {
        switch (fourCc) {
            case D3DFMT_DXT1:
            case D3DFMT_DXT3:
            case D3DFMT_DXT5:
            case D3DFMT_A8R8G8B8:
            case D3DFMT_X8R8G8B8:
            case D3DFMT_A8:
            case D3DFMT_L8:
            case D3DFMT_A8L8:
            case D3DFMT_V8U8:
            case D3DFMT_Q8W8V8U8: image.format = static_cast<D3DFORMAT>(fourCc); return true;
            default: return false;
        }
    }
    if ((flags & kLuminance) && bits == 8 && masks.red == 0xFF) {
        image.format = D3DFMT_L8;
        return true;
    }
    if ((flags & kLuminance) && bits == 16 && masks.red == 0xFF && masks.alpha == 0xFF00) {
        image.format = D3DFMT_A8L8;
        return true;
    }
    if ((flags & kAlphaOnly) && !(flags & kRgb) && bits == 8 && masks.alpha == 0xFF) {
        image.format = D3DFMT_A8;
        return true;
    }
    if (!(flags & kRgb) || (bits != 16 && bits != 24 && bits != 32)) return false;
    // These masks already match the device's byte layout, so image.masks stays unset and rows are
    // copied without conversion.
    if (bits == 32 && masks.red == 0xFF0000 && masks.green == 0xFF00 && masks.blue == 0xFF) {
        image.format = masks.alpha == 0xFF000000u ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
        return true;
    }
    const DWORD all = masks.red | masks.green | masks.blue | masks.alpha;
    // Each colour needs a mask, and no mask may reach beyond the pixel. Masks F800, 07E0 and 001F
    // at 16 bits combine to FFFF, leaving nothing after the shift, so they pass. The test for 32
    // bits avoids a shift by the full width, which is undefined.
    if (!masks.red || !masks.green || !masks.blue || (bits < 32 && (all >> bits) != 0)) return false;
    image.masks = masks;
    // From here the format names the converted pixels, while masks keeps the stored size.
    image.format = masks.alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    return true;
}

/// Bytes of a level as the file stores it.
std::uint64_t StoredLevelSize(const DdsImage& image, const FormatInfo& info, UINT level) {
    const UINT w = LevelExtent(image.width, level);
    const UINT h = LevelExtent(image.height, level);
    const UINT d = image.type == D3DRTYPE_VOLUMETEXTURE ? LevelExtent(image.depth, level) : 1;
    // The format alone would give the wrong size here: a 5x5 level of 24-bit pixels takes 75 bytes
    // in the file, not 100.
    if (image.masks) return std::uint64_t{w} * h * d * image.masks->bytesPerPixel;
    return std::uint64_t{LevelSize(info, w, h)} * d;
}

}  // namespace

// Returns nothing if any check fails; bytes after the last piece are ignored.
std::optional<DdsImage> ReadDds(std::span<const std::uint8_t> file) {
    if (file.size() < kHeaderSize || Read32(file, 0) != kMagic || Read32(file, 4) != 124 || Read32(file, 76) != 32) {
        return std::nullopt;
    }
    DdsImage image;
    const DWORD flags = Read32(file, 8);
    image.height = Read32(file, 12);
    image.width = Read32(file, 16);
    const DWORD caps2 = Read32(file, 112);
    if (image.width == 0 || image.height == 0 || image.width > kMaxExtent || image.height > kMaxExtent) {
        return std::nullopt;
    }
    if (caps2 & kCubeMap) {
        // A cube map must have its six faces present, since the data holds no marker for a missing
        // one.
        if ((caps2 & kAllFaces) != kAllFaces || image.width != image.height) return std::nullopt;
        image.type = D3DRTYPE_CUBETEXTURE;
        image.faces = 6;
    } else if (caps2 & kVolume) {
        image.type = D3DRTYPE_VOLUMETEXTURE;
        image.depth = Read32(file, 24);
        if (image.depth == 0 || image.depth > kMaxExtent) return std::nullopt;
    }
    const UINT full = FullChainLength(image.width, image.height, image.depth);
    const DWORD count = (flags & kMipMapCount) ? Read32(file, 28) : 1;
    // A stored count of 0 is read as one level, so levels is never 0 and callers may subtract 1
    // from it.
    image.levels = count == 0 ? 1 : count;
    if (image.levels > full || !ChooseFormat(file, image)) return std::nullopt;
    const FormatInfo* info = FindFormat(image.format);
    if (!info) return std::nullopt;

    std::uint64_t offset = kHeaderSize;
    for (UINT face = 0; face < image.faces; ++face) {
        for (UINT level = 0; level < image.levels; ++level) {
            const std::uint64_t size = StoredLevelSize(image, *info, level);
            // The offset starts within the file and grows only by sizes that passed this test, so
            // the subtraction cannot wrap.
            if (size > file.size() - offset) return std::nullopt;
            // Pieces are ordered face by face, with the levels of a face from largest to smallest,
            // as in the file.
            image.pieces.push_back(file.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size)));
            offset += size;
        }
    }
    return image;
}

// Needs bytesPerPixel source bytes and 4 destination bytes for each pixel. A colour without a mask
// becomes 0 and missing alpha becomes 255.
void ConvertMaskedPixels(const DdsPixelMasks& masks, std::span<const std::uint8_t> from, std::uint8_t* to,
                         std::size_t pixels) {
    auto channel = [](DWORD value, DWORD mask, std::uint8_t absent) {
        const PixelChannel bits(mask);
        return bits.IsPresent() ? bits.Read(value) : absent;
    };
    for (std::size_t i = 0; i < pixels; ++i) {
        DWORD value = 0;
        // Assembles the pixel low byte first: the bytes 00 F8 give F800, which is full red under
        // the mask F800.
        for (int b = 0; b < masks.bytesPerPixel; ++b) value |= DWORD{from[i * masks.bytesPerPixel + b]} << (8 * b);
        to[i * 4 + 0] = channel(value, masks.blue, 0);
        to[i * 4 + 1] = channel(value, masks.green, 0);
        to[i * 4 + 2] = channel(value, masks.red, 0);
        to[i * 4 + 3] = channel(value, masks.alpha, 255);
    }
}

}  // namespace platform::gpu
