/*
 * Draws its pictures texel by texel into ARGB buffers instead of loading images. Word and Ring
 * both start from a fully transparent Picture and write just the texels they cover; File encodes
 * such a buffer with DdsFile_Argb and names it inside the common pack. LoadingPictures_Files fixes
 * sizes, colours and paths, and the tool's main writes what it returns. The letter table is the
 * one piece of shared data, and it is constant.
 */
#include "loading_pictures.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dds_file.h"

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

/// The letters the pictures need, as seven rows of five cells, "#" filled.
const std::map<char, std::vector<std::string>>& Alphabet() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid. A
    // new letter needs exactly seven rows of five characters, because Word indexes them by the
    // glyph constants without checking.
    static const std::map<char, std::vector<std::string>> letters = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    };
    return letters;
}

// Texels lie row by row from the top, one 0xAARRGGBB value each. The zero fill is transparent
// black, and At checks no bounds, so callers must keep x and y inside the picture.
struct Picture {
    int width;
    int height;
    std::vector<std::uint32_t> argb;

    Picture(int w, int h) : width(w), height(h), argb(static_cast<std::size_t>(w) * h, 0) {}
    std::uint32_t& At(int x, int y) { return argb[static_cast<std::size_t>(y) * width + x]; }
};

/// The word in block letters of `scale` texels a cell, centred, each row shaded from top to bottom
/// between the two colours; the rest transparent.
Picture Word(const std::string& word, int width, int height, int scale, std::uint32_t top, std::uint32_t bottom) {
    Picture p(width, height);
    // One empty cell separates neighbouring letters and none follows the last, hence the -1.
    // "VELMORA" is 7 * 6 - 1 = 41 cells, at scale 12 that is 492 texels, which leaves x0 = 10 in a
    // width of 512. The scaled word must fit the picture, since nothing is clipped.
    const int cells = static_cast<int>(word.size()) * (kGlyphWidth + 1) - 1;
    const int x0 = (width - cells * scale) / 2;
    const int y0 = (height - kGlyphHeight * scale) / 2;
    const auto mix = [&](int y) {
        // Row 0 gives t = 0 and the last glyph row t = 1, so both end colours are reached exactly.
        // The logo's green runs from 226 at row 0 to 120 at row 83.
        const float t = static_cast<float>(y) / static_cast<float>(kGlyphHeight * scale - 1);
        std::uint32_t out = 0;
        // Blends the four bytes separately, alpha included, so that no channel carries into the
        // next; the 0.5 rounds to nearest.
        for (int shift = 0; shift < 32; shift += 8) {
            const float a = static_cast<float>((top >> shift) & 0xFF);
            const float b = static_cast<float>((bottom >> shift) & 0xFF);
            out |= static_cast<std::uint32_t>(a + (b - a) * t + 0.5f) << shift;
        }
        return out;
    };
    for (std::size_t i = 0; i < word.size(); ++i) {
        // A character without a glyph makes at() throw, which main reports before it exits with 1.
        const std::vector<std::string>& rows = Alphabet().at(word[i]);
        for (int row = 0; row < kGlyphHeight; ++row) {
            for (int col = 0; col < kGlyphWidth; ++col) {
                if (rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] != '#') continue;
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        const int x = x0 + (static_cast<int>(i) * (kGlyphWidth + 1) + col) * scale + dx;
                        const int y = y0 + row * scale + dy;
                        p.At(x, y) = mix(row * scale + dy);
                    }
                }
            }
        }
    }
    return p;
}

/// A ring between the two radii (fractions of the half side) with `spokes` gaps, in the colour.
Picture Ring(int side, float inner, float outer, int spokes, std::uint32_t rgb, std::uint8_t alpha) {
    Picture p(side, side);
    const float half = static_cast<float>(side) / 2.0f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Measured from the texel's centre, so the ring is symmetric: with side 256 the first
            // column lies at -127.5 / 128.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r < inner || r > outer) continue;
            const float angle = std::atan2(dy, dx);
            // The sine runs through one period per spoke, and the part below -0.3, about two
            // fifths of it, is left open. With 12 spokes a gap of roughly 12 degrees recurs every
            // 30. Zero spokes give a closed ring.
            if (spokes > 0 && std::sin(angle * static_cast<float>(spokes)) < -0.3f) continue;
            p.At(x, y) = static_cast<std::uint32_t>(alpha) << 24 | (rgb & 0xFFFFFFu);
        }
    }
    return p;
}

SampleFile File(const std::string& name, const Picture& p) {
    return {"common", "art/gui/loadingscreen/" + name,
            DdsFile_Argb(p.width, p.height, p.argb, false, DdsHints{0, true})};
}

}  // namespace

// The menu title lies outside File's folder and so is built by hand. It repeats the logo's
// arguments, so a change to one must be made to the other to keep them alike.
SampleFiles LoadingPictures_Files() {
    return {
        File("velmora_logo.png", Word("VELMORA", 512, 128, 12, Argb(255, 255, 226, 140), Argb(255, 196, 120, 40))),
        File("loading.png", Word("LOADING", 256, 64, 5, Argb(255, 255, 255, 255), Argb(255, 200, 200, 210))),
        File("plane1.png", Ring(256, 0.55f, 0.95f, 12, 0x5080C0u, 160)),
        File("plane2.png", Ring(256, 0.75f, 0.98f, 24, 0xC09050u, 120)),
        // The main menu's title, in the logo's letters.
        {"common", "art/gui/textures/gui_logo.png",
         DdsFile_Argb(512, 128, Word("VELMORA", 512, 128, 12, Argb(255, 255, 226, 140), Argb(255, 196, 120, 40)).argb,
                      false, DdsHints{0, true})},
    };
}
