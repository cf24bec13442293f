/// `gui::Font`: one bitmap font of the interface, loaded for one language and pixel size: it measures
/// and draws UTF-8 text and expands the markup "{input:command}" (the inputs bound to a game command)
/// and "{state:input}" (that input itself) into icons or key names.
///
/// The font's data comes from its font file (font_file.h) and its page textures "face_size_page.tga";
/// the font manager (font_mgr.h) owns every font, and a reload refills the same object, so widgets go
/// on using it. A refused file leaves the font as it was. A missing page draws nothing of its glyphs;
/// while no page has loaded, each draw tries again. Glyphs are found by bisection over the records
/// sorted by code point, where records of one code point keep their file order and all of them draw.
/// Drawing goes through the painter port (gui_ports.h) in display pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eng/interf/eng_res.h"
#include "game/gui/font_file.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/stream/stream.h"

class v3d_CDrvResMgr;

namespace gui {

class Font final : public v3d_CUtilPtrBase {
public:
    /// The file name of a font: "art/gui/font/<name>_<language>_<size>.dat", "en" for an empty language.
    static std::string FileName(std::string_view language, std::string_view name, int pixelSize);
    /// The font file from the resources, or null when it is missing (reported by the manager).
    static v3d_CUtilPtr<v3d_CUtilStream> Load(v3d_CDrvResMgr* resMgr, std::string_view language, std::string_view name,
                                              int pixelSize);

    /// Reads the stream's font file into this font: the font is reset and takes the file's glyphs, and
    /// its pages load now unless deferred. False for a refused file, which leaves the font unchanged;
    /// why, when asked, in why.
    bool Parse(v3d_CUtilStream& stream, bool deferTextures, const char** why = nullptr);
    /// The same from the file's bytes.
    bool Parse(std::span<const std::uint8_t> bytes, bool deferTextures, const char** why = nullptr);

    /// Loads every page texture through the painter; the pages count as loaded once one has.
    void LoadPages();

    /// The text's width in pixels of this font.
    float Measure(std::string_view text) const;
    /// Draws the text with its baseline at the position in virtual-screen units (640 by 480).
    void DrawText(float x, float y, std::string_view text, std::uint32_t argb);

    /// The records of the code point, in file order; empty when it has none.
    std::span<const FontGlyph> FindGlyphs(int codePoint) const noexcept;

    const std::string& GetBaseName() const noexcept { return m_baseName; }
    void SetBaseName(std::string name) { m_baseName = std::move(name); }
    const std::string& GetFaceName() const noexcept { return m_faceName; }
    int GetPixelSize() const noexcept { return m_pixelSize; }
    int GetPageCount() const noexcept { return m_pageCount; }
    /// The largest glyph height in pixels.
    int GetLineHeight() const noexcept { return m_lineHeight; }
    bool ArePagesLoaded() const noexcept { return m_pagesLoaded; }
    v3d_CEngTex* GetPage(int index) const noexcept;
    /// Labels may break lines after any code point above 255.
    bool IsWideText() const noexcept { return m_wideText; }
    void SetWideText(bool wide) noexcept { m_wideText = wide; }
    int GetConfiguredSize() const noexcept { return m_configuredSize; }
    void SetConfiguredSize(int size) noexcept { m_configuredSize = size; }

    /// The pixel size and the line height (plus 2) in virtual-screen units for the display height.
    float GetSizeUnits(int displayHeight) const noexcept;
    float GetLineHeightUnits(int displayHeight) const noexcept;

private:
    float Measure(std::string_view text, int depth) const;
    void Draw(float x, float y, std::string_view text, std::uint32_t argb, int depth);

    std::string m_baseName;
    std::string m_faceName;
    int m_pixelSize = 0;
    int m_pageCount = 0;
    /// The used records, sorted by code point, stable.
    std::vector<FontGlyph> m_glyphs;
    std::vector<v3d_CUtilPtr<v3d_CEngTex>> m_pages;
    int m_lineHeight = 0;
    bool m_pagesLoaded = false;
    bool m_wideText = false;
    int m_configuredSize = 0;
};

}  // namespace gui
