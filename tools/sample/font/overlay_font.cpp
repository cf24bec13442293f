/*
 * Turns the glyph sheet drawn with the configured program and font into one DDS texture, its
 * coverage bytes widened to white texels.
 */
#include "overlay_font.h"

#include "dds_file.h"

GlyphSheetSettings OverlayFont_Settings() {
    GlyphSheetSettings settings;
    settings.convert = VORAK_SAMPLE_CONVERT;
    settings.fontFile = VORAK_SAMPLE_FONT_FILE;
    return settings;
}

std::vector<std::uint8_t> OverlayFont_Dds(const GlyphSheet& sheet) {
    std::vector<std::uint32_t> texels;
    texels.reserve(sheet.coverage.size());
    // A coverage of 128 becomes half-transparent white; the colour stays 255 even where alpha is
    // 0.
    for (const std::uint8_t alpha : sheet.coverage) texels.push_back(Argb(alpha, 255, 255, 255));
    return DdsFile_Argb(sheet.Width(), sheet.Height(), texels, false, {.keepAllLevels = true});
}

SampleFiles OverlayFont_Files() {
    return {{"common", kOverlayFontPath, OverlayFont_Dds(GlyphSheet_Draw(OverlayFont_Settings()))}};
}
