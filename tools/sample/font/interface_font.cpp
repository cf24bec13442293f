/*
 * Draws a font's glyphs with ImageMagick and packs them into texture pages, with metrics and
 * texture coordinates for each glyph. One run of the program logs the advances and a second draws
 * the glyphs into a strip of equal cells; the ink box of each cell is then found, placed on a page
 * and copied there. Advances, cells and placements all follow the order of the code points, so one
 * index joins them. Page heights are fixed only after the last glyph is placed, and texture
 * coordinates must come after that.
 */
#include "interface_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "dds_file.h"
#include "font_file_writer.h"
#include "run_program.h"
#include "util/base/unicode.h"

namespace {

constexpr std::string_view kMetricsLine = "Metrics: text: ";
constexpr std::string_view kWidthField = "; width: ";
// Blank texels kept to the left of and above each box, so that neighbouring glyphs do not touch on
// a page.
constexpr int kPadding = 1;

std::string Utf8(int codePoint) {
    char bytes[8];
    return std::string(bytes, static_cast<std::size_t>(v3d_UtilUtf8Encode(bytes, codePoint)));
}

/// The text as ImageMagick's annotation reads it: "%" and "\" stand for themselves only doubled.
std::string AnnotationText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '%' || c == '\\') out += c;
        out += c;
    }
    return out;
}

struct Cell {
    int side = 0;
    /// The pen's start and the baseline inside the cell.
    int penX = 0;
    int baseline = 0;
};

// Leaves room for ink on every side of the pen: size 16 gives a 32 by 32 cell with the pen at 8
// and the baseline at 24. Ink that reaches past the cell is cut off.
Cell CellFor(int pixelSize) {
    return {2 * pixelSize, pixelSize / 2, (3 * pixelSize) / 2};
}

// At 72 dots an inch a point is a pixel, so the pixel size can be passed as the point size.
std::vector<std::string> Start(const InterfaceFontSettings& s) {
    return {s.convert, "-font", s.fontFile, "-pointsize", std::to_string(s.pixelSize), "-density", "72"};
}

/// The advance of each code point, from the widths that ImageMagick logs for "|" and "|" + glyph.
std::vector<int> Advances(const InterfaceFontSettings& s) {
    // The bar alone comes first, as the width to subtract: 4 for the bar and 15.2 for bar and
    // glyph give an advance of lround(11.2) = 11.
    std::vector<std::string> texts = {"|"};
    for (const int c : s.codePoints) texts.push_back("|" + Utf8(c));
    std::vector<std::string> args = Start(s);
    args.insert(args.begin() + 1, {"-debug", "annotate"});
    args.insert(args.end(), {"-size", "1x1", "xc:black"});
    for (const std::string& t : texts) args.insert(args.end(), {"-annotate", "+0+0", AnnotationText(t)});
    args.push_back("null:");
    const std::string log = RunProgram(args, ProgramOutput::Errors);

    std::vector<double> widths;
    std::size_t at = 0;
    for (const std::string& t : texts) {
        // Entries must come in the order of the texts. The search goes on from the last match, and
        // the text found there is compared in its unescaped form, so a log of another shape throws
        // instead of giving wrong widths.
        at = log.find(kMetricsLine, at);
        if (at == std::string::npos) break;
        at += kMetricsLine.size();
        if (log.compare(at, t.size(), t) != 0 || log.compare(at + t.size(), kWidthField.size(), kWidthField) != 0) {
            throw std::runtime_error("interface font: unexpected metrics for \"" + t + "\"");
        }
        widths.push_back(std::strtod(log.c_str() + at + t.size() + kWidthField.size(), nullptr));
    }
    if (widths.size() != texts.size()) {
        throw std::runtime_error("interface font: \"" + s.convert + "\" reported " + std::to_string(widths.size()) +
                                 " metrics, not " + std::to_string(texts.size()));
    }
    std::vector<int> advances;
    for (std::size_t i = 1; i < widths.size(); ++i)
        advances.push_back(static_cast<int>(std::lround(widths[i] - widths[0])));
    return advances;
}

/// Every glyph drawn into a cell of its own, the cells side by side in one row.
std::vector<std::uint8_t> Cells(const InterfaceFontSettings& s, const Cell& cell) {
    const std::string size = std::to_string(cell.side) + "x" + std::to_string(cell.side);
    const std::string at = "+" + std::to_string(cell.penX) + "+" + std::to_string(cell.baseline);
    std::vector<std::string> args = Start(s);
    args.insert(args.end(), {"-fill", "white"});
    for (const int c : s.codePoints) {
        args.insert(args.end(), {"(", "-size", size, "xc:black", "-annotate", at, AnnotationText(Utf8(c)), ")"});
    }
    // The cells are joined from left to right, so one pixel row runs through all glyphs and is the
    // cell side times the glyph count long.
    args.insert(args.end(), {"+append", "-colorspace", "gray", "-depth", "8", "gray:-"});
    const std::string pixels = RunProgram(args);
    const std::size_t expected = static_cast<std::size_t>(cell.side) * cell.side * s.codePoints.size();
    if (pixels.size() != expected) {
        throw std::runtime_error("interface font: \"" + s.convert + "\" answered " + std::to_string(pixels.size()) +
                                 " pixels, not " + std::to_string(expected));
    }
    return {pixels.begin(), pixels.end()};
}

// Both corners are inclusive, so a width is x1 - x0 + 1, and x1 below x0 means no ink.
struct Box {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool IsEmpty() const { return x1 < x0; }
};

Box CoverageBox(const std::vector<std::uint8_t>& row, int index, int side, int count) {
    // Starts inside out, so the first covered pixel sets all four edges and a glyph without ink,
    // such as the space, stays empty. Even the faintest coverage counts.
    Box box{side, side, -1, -1};
    const int stride = side * count;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (row[static_cast<std::size_t>(y) * stride + index * side + x] == 0) continue;
            box.x0 = std::min(box.x0, x);
            box.y0 = std::min(box.y0, y);
            box.x1 = std::max(box.x1, x);
            box.y1 = std::max(box.y1, y);
        }
    }
    return box;
}

/// Places boxes row by row on pages of the width, each at most as tall as it is wide.
class PagePacker {
public:
    explicit PagePacker(int side) : m_side(side) {}

    /// The page and corner of a box of that size.
    void Place(int width, int height, int& page, int& x, int& y) {
        // With this ruled out, a box fits on an empty page, so at most one new page is started
        // below.
        if (width + kPadding > m_side || height + kPadding > m_side) {
            throw std::runtime_error("interface font: a glyph is larger than its page");
        }
        // On a page 256 wide, a first box of 10 by 12 lands at 1, 1 and the next at 12, 1; if none
        // is taller, the following row's boxes start at y = 14. The row is broken before the page
        // is tested, because that moves m_y.
        if (m_x + width + kPadding > m_side) {
            m_x = 0;
            m_y += m_rowHeight;
            m_rowHeight = 0;
        }
        if (m_y + height + kPadding > m_side) {
            ++m_page;
            m_x = 0;
            m_y = 0;
            m_rowHeight = 0;
        }
        page = m_page;
        x = m_x + kPadding;
        y = m_y + kPadding;
        m_x += width + kPadding;
        m_rowHeight = std::max(m_rowHeight, height + kPadding);
    }
    int GetPageCount() const { return m_page + 1; }

private:
    int m_side;
    int m_page = 0;
    int m_x = 0;
    int m_y = 0;
    int m_rowHeight = 0;
};

int PageWidthFor(int pixelSize) {
    return pixelSize <= 20 ? 256 : 512;
}

}  // namespace

InterfaceFont InterfaceFont_Draw(const InterfaceFontSettings& s) {
    if (s.pixelSize < 1 || s.fontFile.empty() || s.codePoints.empty()) {
        throw std::invalid_argument("interface font: needs a font file, a pixel size and code points");
    }
    // ImageMagick draws with a font of its own choice when it cannot read the one it is given.
    if (!std::ifstream(s.fontFile, std::ios::binary)) {
        throw std::runtime_error("interface font: cannot read the font " + s.fontFile);
    }
    const Cell cell = CellFor(s.pixelSize);
    const std::vector<int> advances = Advances(s);
    const std::vector<std::uint8_t> cells = Cells(s, cell);
    const int count = static_cast<int>(s.codePoints.size());

    InterfaceFont font;
    font.pageWidth = PageWidthFor(s.pixelSize);
    font.data.faceName = s.faceName;
    font.data.pixelSize = s.pixelSize;
    PagePacker packer(font.pageWidth);
    struct Placed {
        Box box;
        int page = -1, x = 0, y = 0;
    };
    std::vector<Placed> placed(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Placed& p = placed[static_cast<std::size_t>(i)];
        p.box = CoverageBox(cells, i, cell.side, count);
        if (!p.box.IsEmpty()) {
            packer.Place(p.box.x1 - p.box.x0 + 1, p.box.y1 - p.box.y0 + 1, p.page, p.x, p.y);
            // The packer's page numbers never go back, so this only grows the list and keeps the
            // heights of earlier pages.
            font.pageHeights.resize(static_cast<std::size_t>(p.page) + 1, 0);
            int& used = font.pageHeights[static_cast<std::size_t>(p.page)];
            used = std::max(used, p.y + p.box.y1 - p.box.y0 + 1 + kPadding);
        }
    }
    // Without any ink there is still one page, which the rounding below makes 16 rows high.
    if (font.pageHeights.empty()) font.pageHeights.push_back(0);
    for (int& height : font.pageHeights) {
        // Heights round up to a power of two from 16 on, so 14 used rows become 16 and 70 become
        // 128.
        int pow2 = 16;
        while (pow2 < height) pow2 *= 2;
        height = pow2;
    }
    font.data.pageCount = static_cast<int>(font.pageHeights.size());

    const float width = static_cast<float>(font.pageWidth);
    for (int i = 0; i < count; ++i) {
        const Placed& p = placed[static_cast<std::size_t>(i)];
        gui::FontGlyph g;
        g.codePoint = s.codePoints[static_cast<std::size_t>(i)];
        g.advance = advances[static_cast<std::size_t>(i)];
        // A glyph without ink gets only its code point and advance, and names page 0, which exists
        // in every case.
        g.page = 0;
        if (p.page >= 0) {
            const float height = static_cast<float>(font.pageHeights[static_cast<std::size_t>(p.page)]);
            g.width = p.box.x1 - p.box.x0 + 1;
            g.height = p.box.y1 - p.box.y0 + 1;
            // Measured from the pen and the baseline, with top counted upwards: for a pen at 8 and
            // a baseline at 24, a box starting at 9, 12 gives left 1 and top 12.
            g.left = p.box.x0 - cell.penX;
            g.top = cell.baseline - p.box.y0;
            g.page = p.page;
            g.u0 = static_cast<float>(p.x) / width;
            g.v0 = static_cast<float>(p.y) / height;
            g.u1 = static_cast<float>(p.x + g.width) / width;
            g.v1 = static_cast<float>(p.y + g.height) / height;
        }
        font.data.glyphs.push_back(g);
    }

    for (const int height : font.pageHeights) {
        font.pages.emplace_back(static_cast<std::size_t>(font.pageWidth) * static_cast<std::size_t>(height), 0);
    }
    const int stride = cell.side * count;
    for (int i = 0; i < count; ++i) {
        const Placed& p = placed[static_cast<std::size_t>(i)];
        if (p.page < 0) continue;
        std::vector<std::uint8_t>& page = font.pages[static_cast<std::size_t>(p.page)];
        for (int y = p.box.y0; y <= p.box.y1; ++y) {
            for (int x = p.box.x0; x <= p.box.x1; ++x) {
                page[static_cast<std::size_t>(p.y + y - p.box.y0) * font.pageWidth + (p.x + x - p.box.x0)] =
                    cells[static_cast<std::size_t>(y) * stride + i * cell.side + x];
            }
        }
    }
    return font;
}

std::vector<InterfaceFontLanguage> InterfaceFont_Languages() {
    std::vector<int> ascii;
    for (int c = 32; c <= 126; ++c) ascii.push_back(c);
    std::vector<int> english = ascii;
    english.push_back(0xA9);    // ©
    english.push_back(0x2026);  // …
    // The English set is the 95 printable ASCII characters and two more; German adds seven letters
    // and its two quotation marks, 106 in all.
    std::vector<int> german = english;
    for (const int c : {0xC4, 0xD6, 0xDC, 0xDF, 0xE4, 0xF6, 0xFC, 0x201E, 0x201C}) german.push_back(c);
    return {{"en", english}, {"de", german}};
}

InterfaceFontSettings InterfaceFont_Settings(const InterfaceFontLanguage& language, int pixelSize) {
    InterfaceFontSettings s;
    s.convert = VORAK_SAMPLE_CONVERT;
    s.fontFile = VORAK_SAMPLE_TEXT_FONT_FILE;
    s.faceName = std::string("art/gui/font/body_") + language.code;
    s.pixelSize = pixelSize;
    s.codePoints = language.codePoints;
    return s;
}

SampleFiles InterfaceFont_Files() {
    SampleFiles files;
    for (const InterfaceFontLanguage& language : InterfaceFont_Languages()) {
        for (const int size : kInterfaceFontSizes) {
            const InterfaceFontSettings s = InterfaceFont_Settings(language, size);
            const InterfaceFont font = InterfaceFont_Draw(s);
            const std::string base = s.faceName + "_" + std::to_string(size);
            files.push_back({"common", base + ".dat", FontFile_Write(font.data)});
            for (std::size_t page = 0; page < font.pages.size(); ++page) {
                std::vector<std::uint32_t> argb;
                argb.reserve(font.pages[page].size());
                // The colour is white everywhere and the coverage goes into alpha alone, so blank
                // texels are white and fully transparent.
                for (const std::uint8_t a : font.pages[page]) argb.push_back(Argb(a, 255, 255, 255));
                // The name ends in .tga though the bytes are DDS, and the hints keep the texels
                // one to one at any texture quality. Size 16 in German would give
                // art/gui/font/body_de_16_0.tga for its first page.
                files.push_back({"common", base + "_" + std::to_string(page) + ".tga",
                                 DdsFile_Argb(font.pageWidth, font.pageHeights[page], argb, false, {0, true})});
            }
        }
    }
    return files;
}
