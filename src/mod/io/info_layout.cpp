#include "mod/io/info_layout.h"

#include <algorithm>

#include "util/quilm/extract.h"

namespace {

constexpr float kDefaultCharPix = 8;
constexpr float kCell = 1.0f / 16;

struct ColourCode {
    char letter;
    float r, g, b;
};

constexpr ColourCode kColours[] = {
    {'k', 0, 0, 0}, {'r', 1, 0, 0}, {'g', 0, 1, 0}, {'b', 0, 0, 1},
    {'y', 1, 1, 0}, {'c', 0, 1, 1}, {'m', 1, 0, 1}, {'w', 1, 1, 1},
};

/// The line's colour; a leading colour code is taken off the line.
v3d_CUtilVec4<float> TakeColour(std::string_view& line) {
    v3d_CUtilVec4<float> colour{1, 1, 1, 1};
    if (line.size() < 2 || line[0] != '#') return colour;
    for (const ColourCode& code : kColours) {
        if (code.letter == line[1]) colour = {code.r, code.g, code.b, 1};
    }
    line.remove_prefix(2);
    return colour;
}

/// One drawn row: a line, or the piece of a long one, with the line's colour.
struct Row {
    std::string_view text;
    v3d_CUtilVec4<float> colour;
};

/// The rows of a line in a width of fit characters: the line when it fits, else pieces of at most fit
/// characters, each broken after its last space when it has one (the space is not drawn), so that a
/// long report stays readable instead of running off the target's left edge.
void AppendRows(std::string_view line, const v3d_CUtilVec4<float>& colour, std::size_t fit, std::vector<Row>& rows) {
    while (line.size() > fit) {
        std::size_t cut = line.rfind(' ', fit);
        const bool atSpace = cut != std::string_view::npos && cut > 0;
        if (!atSpace) cut = fit;
        rows.push_back({line.substr(0, cut), colour});
        line.remove_prefix(atSpace ? cut + 1 : cut);
    }
    rows.push_back({line, colour});
}

}  // namespace

v3d_CModIoInfoLayout v3d_ModIoReadInfoLayout(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* settings) {
    v3d_CModIoInfoLayout layout;
    v3d_CUtilQlmExtract(handler, settings)
        .Require("offs_x_pix", layout.offsXPix, 0.0f)
        .Require("offs_y_pix", layout.offsYPix, 0.0f)
        .Require("char_size_x_pix", layout.charSizeXPix, 0.0f)
        .Require("char_size_y_pix", layout.charSizeYPix, 0.0f);
    for (float* size : {&layout.charSizeXPix, &layout.charSizeYPix}) {
        if (*size == 0) *size = kDefaultCharPix;
    }
    return layout;
}

void v3d_ModIoLayoutInfoText(std::string_view text, const v3d_CModIoInfoLayout& layout, int width, int height,
                             std::vector<v3d_CModIoInfoQuad>& out) {
    out.clear();
    if (width < 1 || height < 1) return;
    const float sx = 2.0f / static_cast<float>(width);
    const float sy = 2.0f / static_cast<float>(height);
    const float ox = layout.offsXPix * sx;
    const float oy = layout.offsYPix * sy;
    const float cx = layout.charSizeXPix * sx;
    const float cy = layout.charSizeYPix * sy;
    // The characters between the right offset and the left edge, at least one.
    const float room = (2.0f - ox) / cx;
    const std::size_t fit = room >= 1 ? static_cast<std::size_t>(std::min(room + 1e-4f, 1e6f)) : 1;

    std::vector<Row> rows;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const v3d_CUtilVec4<float> colour = TakeColour(line);
        AppendRows(line, colour, fit, rows);
    }

    float y = 1.0f - oy - static_cast<float>(rows.size()) * cy;
    for (const Row& row : rows) {
        float x = 1.0f - ox - static_cast<float>(row.text.size()) * cx;
        for (const char c : row.text) {
            const auto code = static_cast<unsigned char>(c);
            const float u = static_cast<float>(code & 15) * kCell;
            const float v = static_cast<float>(code >> 4) * kCell;
            out.push_back({x, y, x + cx, y + cy, u, v, u + kCell, v + kCell, row.colour});
            x += cx;
        }
        y += cy;
    }
}
