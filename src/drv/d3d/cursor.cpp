/*
 * Turns rows of text into the 32 by 32 image of the arrow pointer: Draw sets outline and fill
 * pixels rightwards and downwards from the hot spot, and v3d_DrvD3dCursorPixels runs it once, on
 * its first call, and returns the same array from then on.
 */
#include "drv/d3d/cursor.h"

#include <string_view>

namespace {

// "#" outline, "o" fill; the first character of the first row is the hot spot (4, 7).
constexpr std::string_view kArrow[] = {
    "#",          "##",          "#o#",     "#oo#",     "#ooo#",    "#oooo#",    "#ooooo#",   "#oooooo#", "#ooooooo#",
    "#oooooooo#", "#ooooo#####", "#oo#oo#", "#o# #oo#", "##  #oo#", "#    #oo#", "     #oo#", "      ##",
};

constexpr std::uint32_t kOutline = 0xFF000000u;
constexpr std::uint32_t kFill = 0xFFFFFFFFu;

std::array<std::uint32_t, kDrvD3dCursorSize * kDrvD3dCursorSize> Draw() {
    std::array<std::uint32_t, kDrvD3dCursorSize * kDrvD3dCursorSize> pixels{};
    int y = kDrvD3dCursorHotY;
    for (std::string_view row : kArrow) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const int x = kDrvD3dCursorHotX + static_cast<int>(i);
            // A space matches neither test and stays 0, transparent; the first row's mark lands at
            // 7 * 32 + 4 = 228.
            if (row[i] == '#') pixels[y * kDrvD3dCursorSize + x] = kOutline;
            if (row[i] == 'o') pixels[y * kDrvD3dCursorSize + x] = kFill;
        }
        ++y;
    }
    return pixels;
}

}  // namespace

const std::array<std::uint32_t, kDrvD3dCursorSize * kDrvD3dCursorSize>& v3d_DrvD3dCursorPixels() {
    static const std::array<std::uint32_t, kDrvD3dCursorSize* kDrvD3dCursorSize> pixels = Draw();
    return pixels;
}
