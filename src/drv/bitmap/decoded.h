/// What the image decoders of the bitmap reader answer, and the one way they write a pixel.
///
/// A decoder takes the whole file as bytes and answers either a bitmap or, for a file of its format
/// that it cannot read, a short static text saying why; it never reads outside the bytes and never
/// allocates more than the picture that the bytes can really hold.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "util/base/ptr.h"
#include "util/cont/bitmap.h"

struct v3d_CDrvBitmapDecoded {
    v3d_CUtilPtr<v3d_CUtilBitmap> bitmap;
    /// Empty when the bitmap was made.
    std::string_view problem;

    static v3d_CDrvBitmapDecoded Refused(std::string_view why) { return {nullptr, why}; }
};

/// A bitmap pixel: the bytes red, green, blue and alpha in memory order.
inline std::uint32_t v3d_DrvBitmapRgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    const std::uint8_t bytes[4] = {r, g, b, a};
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, bytes, sizeof pixel);
    return pixel;
}

/// Bitmaps whose pixel block would not fit a signed 32-bit byte count are refused before they are made.
inline bool v3d_DrvBitmapFits(std::int64_t width, std::int64_t height) {
    return width >= 1 && height >= 1 && width * height <= 0x7FFFFFFF / 4;
}
