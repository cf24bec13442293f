/// The information overlay's font: a texture of 16 by 16 character cells in code order, white with
/// the glyph's coverage as alpha, drawn at build time from DejaVu Sans Mono (Debian's
/// fonts-dejavu-core) by ImageMagick (glyph_sheet.h).
///
/// The cells are 8 by 16 pixels, the size the sample's overlay configuration draws its characters
/// at, so that texels stay one to one: the file has no mipmaps and its header asks the engine to keep
/// every level whatever the texture quality. The paths of the font and of ImageMagick are found when
/// the build is configured.
#pragma once

#include "glyph_sheet.h"
#include "sample_files.h"

/// Where the overlay painter of sample/common/.../overlay.cdr reads the font.
inline constexpr const char* kOverlayFontPath = "data/gui/overlay_font.dds";

/// The font and program the build found, at the sample's cell size.
GlyphSheetSettings OverlayFont_Settings();

/// The DDS file of the sheet: 32-bit texels, one level, the interface hint set.
std::vector<std::uint8_t> OverlayFont_Dds(const GlyphSheet& sheet);

/// The generator: the font texture in the pack "common".
SampleFiles OverlayFont_Files();
