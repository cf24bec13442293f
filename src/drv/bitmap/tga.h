/// Decoding TGA images: colour-mapped (8-bit indices into 24- or 32-bit entries), true-colour (24 and
/// 32 bits, with alpha from the fourth byte) and grey (8 bits), each stored plainly or run-length
/// encoded; rows from the bottom or the top, columns from the left or the right.
///
/// TGA has no signature: `v3d_DrvBitmapLooksLikeTga` tells from the header fields alone whether the
/// bytes may be one. Decoding checks every count against the bytes before it allocates; a file that
/// does not hold its picture, or uses a layout not listed above, is refused with the reason.
#pragma once

#include <cstdint>
#include <span>

#include "drv/bitmap/decoded.h"

/// Bytes of the fixed header.
inline constexpr int v3d_DrvBitmapTgaHeaderSize = 18;

/// Whether the first bytes form a header of a supported TGA layout.
bool v3d_DrvBitmapLooksLikeTga(std::span<const std::uint8_t> bytes);
v3d_CDrvBitmapDecoded v3d_DrvBitmapDecodeTga(std::span<const std::uint8_t> bytes);
