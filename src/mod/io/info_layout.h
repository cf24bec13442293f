/// Where the information overlay's text goes on the render target: the painter of the overlay draws
/// the collector's complete lines as one textured rectangle per character, right-aligned in the
/// corner of y = 1 and x = 1 of the driver's coordinates (the target spans -1 to 1 both ways), with a
/// font texture of 16 by 16 cells indexed by the low and the high four bits of the character code.
///
///     layout settings: offs_x_pix 0 offs_y_pix 0 char_size_x_pix 8 char_size_y_pix 8
///
/// A line ends in "\n"; text after the last "\n" is not drawn. A line longer than the characters that
/// fit between the right offset and the left edge wraps onto the rows below, broken after its last
/// space that fits (or, without one, after the last character that fits); every row is right-aligned.
/// A line may begin with a colour code, "#" and one of "k", "r", "g", "b", "y", "c", "m", "w" (black,
/// red, green, blue, yellow, cyan, magenta, white, alpha 1); "#" and any other character are dropped
/// and the line stays white, and a "#" elsewhere is a character. Codes above 127 take the cells of their
/// unsigned byte. A target without width or height has no scale: nothing is laid out, and the painter
/// still empties the collector, so that lines do not pile up while the window is minimised.
#pragma once

#include <string_view>
#include <vector>

#include "util/base/msg_handler.h"
#include "util/math/vec.h"
#include "util/quilm/tree.h"

/// Pixels; a character size of exactly 0 is read as 8.
struct v3d_CModIoInfoLayout {
    float offsXPix = 0;
    float offsYPix = 0;
    float charSizeXPix = 8;
    float charSizeYPix = 8;
};

/// One character's rectangle at depth 0, in driver coordinates, with its texture cell and colour.
struct v3d_CModIoInfoQuad {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
    float u0 = 0;
    float v0 = 0;
    float u1 = 0;
    float v1 = 0;
    v3d_CUtilVec4<float> colour;
};

/// The four required floats of the settings chunk, reported by the extractor when missing; without a
/// chunk the defaults, silently.
v3d_CModIoInfoLayout v3d_ModIoReadInfoLayout(v3d_CUtilMsgHandler* handler, v3d_CUtilQlmChunk* settings);

/// Replaces out by the rectangles of every complete line of the text, for a target of width by
/// height pixels; empty for a width or height below 1.
void v3d_ModIoLayoutInfoText(std::string_view text, const v3d_CModIoInfoLayout& layout, int width, int height,
                             std::vector<v3d_CModIoInfoQuad>& out);
