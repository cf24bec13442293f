// Pictures and the image files the bitmap reader's tests make of them: TGA and DDS files written
// field by field from their published layouts, and a reader that runs the real reader over bytes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "drv/bitmap/bitmap_reader.h"
#include "support/byte_stream.h"
#include "util/cont/bitmap.h"
#include "util/stream/msg_recorder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

/// A picture as rows from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Rgba At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

/// A picture with every channel varying, alpha included, and no two neighbours alike.
inline Picture TestPicture(int width, int height, bool withAlpha = true) {
    Picture p{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back({std::uint8_t(x * 255 / std::max(width - 1, 1)),
                                std::uint8_t(y * 255 / std::max(height - 1, 1)), std::uint8_t((x * 37 + y * 91) & 0xFF),
                                std::uint8_t(withAlpha ? (x + y) * 255 / std::max(width + height - 2, 1) : 255)});
    return p;
}

inline Rgba PixelOf(const v3d_CUtilBitmap& bitmap, int x, int y) {
    const std::uint32_t word = bitmap.At(x, y);
    std::uint8_t b[4];
    std::memcpy(b, &word, 4);
    return {b[0], b[1], b[2], b[3]};
}

/// The largest difference of any channel between the bitmap and the picture; 1000 for other sizes.
inline int MaxDifference(const v3d_CUtilBitmap& bitmap, const Picture& p, bool compareAlpha = true) {
    if (bitmap.GetWidth() != p.width || bitmap.GetHeight() != p.height) return 1000;
    int worst = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgba got = PixelOf(bitmap, x, y);
            const Rgba want = p.At(x, y);
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
            if (compareAlpha) worst = std::max(worst, std::abs(got.a - want.a));
        }
    }
    return worst;
}

inline void PutU16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

inline void PutU32(Bytes& b, std::uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

/// The fields of a DDS header that the tests set; the rest stay zero.
struct DdsHeader {
    std::uint32_t flags = 0x1007;  // caps, height, width, pixel format
    std::uint32_t width = 0, height = 0, depth = 0, mipCount = 0;
    std::uint32_t pixelFlags = 0, fourCC = 0, bitCount = 0;
    std::uint32_t masks[4] = {};
    std::uint32_t caps = 0x1000, caps2 = 0;

    Bytes Write() const {
        Bytes b = {'D', 'D', 'S', ' '};
        PutU32(b, 124);
        PutU32(b, flags);
        PutU32(b, height);
        PutU32(b, width);
        PutU32(b, 0);
        PutU32(b, depth);
        PutU32(b, mipCount);
        for (int i = 0; i < 11; ++i) PutU32(b, 0);
        PutU32(b, 32);
        PutU32(b, pixelFlags);
        PutU32(b, fourCC);
        PutU32(b, bitCount);
        for (const std::uint32_t m : masks) PutU32(b, m);
        PutU32(b, caps);
        PutU32(b, caps2);
        for (int i = 0; i < 3; ++i) PutU32(b, 0);
        return b;
    }
};

inline constexpr std::uint32_t FourCCOf(const char (&code)[5]) {
    return std::uint32_t(std::uint8_t(code[0])) | std::uint32_t(std::uint8_t(code[1])) << 8 |
           std::uint32_t(std::uint8_t(code[2])) << 16 | std::uint32_t(std::uint8_t(code[3])) << 24;
}

inline DdsHeader DdsArgb(std::uint32_t width, std::uint32_t height, bool alpha) {
    DdsHeader h;
    h.width = width;
    h.height = height;
    h.pixelFlags = 0x40 | (alpha ? 0x1 : 0);
    h.bitCount = 32;
    h.masks[0] = 0x00FF0000;
    h.masks[1] = 0x0000FF00;
    h.masks[2] = 0x000000FF;
    h.masks[3] = 0xFF000000;
    return h;
}

inline DdsHeader DdsBlocks(std::uint32_t width, std::uint32_t height, const char (&code)[5]) {
    DdsHeader h;
    h.width = width;
    h.height = height;
    h.pixelFlags = 0x4;
    h.fourCC = FourCCOf(code);
    return h;
}

inline Picture Opaque(Picture p) {
    for (Rgba& c : p.pixels) c.a = 255;
    return p;
}

/// The picture's pixels as B, G, R, A words.
inline void PutArgbPixels(Bytes& b, const Picture& p) {
    for (const Rgba& c : p.pixels) b.insert(b.end(), {c.b, c.g, c.r, c.a});
}

/// TGA layouts by their header fields.
struct TgaLayout {
    int imageType = 2;  // 1 mapped, 2 true colour, 3 grey; +8 run-length encoded
    int pixelBits = 32;
    bool fromTop = false;
    bool fromRight = false;
    int mapEntryBits = 32;
};

/// The picture as a TGA file; for mapped layouts the picture must have at most 256 colours, for grey
/// layouts it is stored as its red channel.
inline Bytes WriteTga(const Picture& p, const TgaLayout& layout, const std::string& id = "") {
    const int base = layout.imageType & 7;
    const bool rle = (layout.imageType & 8) != 0;
    std::vector<Rgba> palette;
    if (base == 1)
        for (const Rgba& c : p.pixels)
            if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    Bytes b = {std::uint8_t(id.size()), std::uint8_t(base == 1 ? 1 : 0), std::uint8_t(layout.imageType)};
    PutU16(b, base == 1 ? 3 : 0);  // first map index: entries are numbered from 3
    PutU16(b, std::uint32_t(palette.size()));
    b.push_back(std::uint8_t(base == 1 ? layout.mapEntryBits : 0));
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, std::uint32_t(p.width));
    PutU16(b, std::uint32_t(p.height));
    b.push_back(std::uint8_t(layout.pixelBits));
    b.push_back(
        std::uint8_t((layout.pixelBits == 32 ? 8 : 0) | (layout.fromTop ? 0x20 : 0) | (layout.fromRight ? 0x10 : 0)));
    b.insert(b.end(), id.begin(), id.end());
    for (const Rgba& c : palette) {
        b.insert(b.end(), {c.b, c.g, c.r});
        if (layout.mapEntryBits == 32) b.push_back(c.a);
    }
    // Pixel values in file order.
    std::vector<Bytes> values;
    for (int row = 0; row < p.height; ++row) {
        const int y = layout.fromTop ? row : p.height - 1 - row;
        for (int col = 0; col < p.width; ++col) {
            const int x = layout.fromRight ? p.width - 1 - col : col;
            const Rgba c = p.At(x, y);
            if (base == 1) {
                values.push_back({std::uint8_t(3 + (std::find(palette.begin(), palette.end(), c) - palette.begin()))});
            } else if (base == 3) {
                values.push_back({c.r});
            } else if (layout.pixelBits == 24) {
                values.push_back({c.b, c.g, c.r});
            } else {
                values.push_back({c.b, c.g, c.r, c.a});
            }
        }
    }
    if (!rle) {
        for (const Bytes& v : values) b.insert(b.end(), v.begin(), v.end());
        return b;
    }
    // Runs of equal values become repeat packets, the rest raw packets; packets cross rows.
    for (std::size_t i = 0; i < values.size();) {
        std::size_t run = 1;
        while (i + run < values.size() && run < 128 && values[i + run] == values[i]) ++run;
        if (run >= 2) {
            b.push_back(std::uint8_t(0x80 | (run - 1)));
            b.insert(b.end(), values[i].begin(), values[i].end());
            i += run;
            continue;
        }
        std::size_t raw = 1;
        while (i + raw < values.size() && raw < 128 &&
               !(i + raw + 1 < values.size() && values[i + raw] == values[i + raw + 1]))
            ++raw;
        b.push_back(std::uint8_t(raw - 1));
        for (std::size_t k = 0; k < raw; ++k) b.insert(b.end(), values[i + k].begin(), values[i + k].end());
        i += raw;
    }
    return b;
}

/// Runs the real reader over the bytes as a stream, with the format name given.
struct ReadResult {
    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap;
    std::vector<std::string> reports;
    std::int64_t posAfter = 0;
};

inline ReadResult ReadImage(std::span<const std::uint8_t> bytes, const char* format = "") {
    MsgRecorder rec;
    v3d_CUtilPtr<ByteStream> stream = new ByteStream(bytes, rec.Handler());
    v3d_CUtilPtr<v3d_CDrvBitmapReader> reader = new v3d_CDrvBitmapReader;
    reader->Init({});
    ReadResult result;
    result.bitmap = reader->ReadBitmap(rec.Handler(), "cfg|1,1", *stream, format);
    for (const auto& e : rec.infos) result.reports.emplace_back(e.msg.FormatText().View());
    for (const auto& e : rec.errors) result.reports.emplace_back("error: " + std::string(e.msg.FormatText().View()));
    result.posAfter = stream->GetPos();
    return result;
}

}  // namespace
