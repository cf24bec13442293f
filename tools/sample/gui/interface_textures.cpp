#include "interface_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <utility>

#include "dds_file.h"

namespace {

struct Colour {
    float r, g, b, a;
};

constexpr Colour kGold{0.86f, 0.70f, 0.38f, 1.0f};
constexpr Colour kDarkGold{0.45f, 0.33f, 0.15f, 1.0f};
constexpr Colour kPanel{0.08f, 0.07f, 0.10f, 0.86f};
constexpr Colour kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr Colour kWhite{1.0f, 1.0f, 1.0f, 1.0f};

Colour Mix(const Colour& a, const Colour& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

/// A shape's coverage of a texel from its signed distance (negative inside), one texel of smoothing.
float Cover(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

/// The signed distance of the texel centre to a rectangle with rounded corners.
float RoundRect(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const float dx = std::max(std::fabs(x - cx) - hx, 0.0f), dy = std::max(std::fabs(y - cy) - hy, 0.0f);
    const float inside = std::min(std::max(std::fabs(x - cx) - hx, std::fabs(y - cy) - hy), 0.0f);
    return std::sqrt(dx * dx + dy * dy) + inside - radius;
}

float Disc(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

/// The signed distance to a triangle pointing in the direction (dx, dy) inside a square of the side.
float Arrow(float x, float y, int side, float dx, float dy) {
    const float c = static_cast<float>(side) / 2;
    // Into the arrow's frame: u along the point, v across.
    const float u = (x - c) * dx + (y - c) * dy;
    const float v = -(x - c) * dy + (y - c) * dx;
    const float reach = c * 0.6f;
    // Behind the base, beyond the tip, or outside the two slanted sides.
    const float base = -u - reach * 0.6f;
    const float slant = (std::fabs(v) * 2 + u - reach) / std::sqrt(5.0f);
    return std::max(base, slant);
}

std::uint32_t Pack(const Colour& c) {
    return Argb(Byte(c.a), Byte(c.r), Byte(c.g), Byte(c.b));
}

using Shader = std::function<Colour(float x, float y)>;

SampleFile Texture(const std::string& name, int width, int height, const Shader& shade) {
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                Pack(shade(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
        }
    }
    DdsHints hints;
    hints.keepAllLevels = true;
    return {"common", "art/gui/textures/" + name, DdsFile_Argb(width, height, texels, false, hints)};
}

Colour Over(const Colour& top, float coverage, const Colour& under) {
    const float a = top.a * coverage;
    const float outA = a + under.a * (1 - a);
    if (!(outA > 0)) return kClear;
    const auto channel = [&](float t, float u) { return (t * a + u * under.a * (1 - a)) / outA; };
    return {channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b), outA};
}

/// A panel of the size with a rim of the colour: its nine-slice corners lie in the outer 30 %.
Shader Panel(int width, int height, float radius, const Colour& fill, const Colour& rim) {
    return [=](float x, float y) {
        const float d = RoundRect(x, y, 0, 0, static_cast<float>(width), static_cast<float>(height), radius);
        const float shade = 1.0f - 0.35f * y / static_cast<float>(height);
        const Colour body{fill.r * shade, fill.g * shade, fill.b * shade, fill.a};
        const Colour c = Over(rim, Cover(std::fabs(d + 1.5f) - 1.0f), body);
        return Colour{c.r, c.g, c.b, c.a * Cover(d)};
    };
}

/// One piece of a frame: a gold line a third of the piece in from each outside edge named; in a corner
/// the two lines meet in a rounded bend instead of crossing.
SampleFile FramePiece(const std::string& name, int side, bool top, bool bottom, bool left, bool right) {
    return Texture(name, side, side, [=](float x, float y) {
        const float s = static_cast<float>(side);
        const float near = s / 3, far = s * 2 / 3;
        // How far the texel lies beyond the bend along x (for a horizontal line) or y (a vertical one).
        const float pastX = left ? std::max(0.0f, near - x) : right ? std::max(0.0f, x - far) : 0.0f;
        const float pastY = top ? std::max(0.0f, near - y) : bottom ? std::max(0.0f, y - far) : 0.0f;
        float d = 1e9f;
        if (top) d = std::min(d, std::hypot(std::fabs(y - near), pastX));
        if (bottom) d = std::min(d, std::hypot(std::fabs(y - far), pastX));
        if (left) d = std::min(d, std::hypot(std::fabs(x - near), pastY));
        if (right) d = std::min(d, std::hypot(std::fabs(x - far), pastY));
        const float line = Cover(d - s / 8);
        const Colour c = Mix(kDarkGold, kGold, line);
        return Colour{c.r, c.g, c.b, line};
    });
}

void AddFrameSet(SampleFiles& files, const std::string& set, int side) {
    // Each piece lies outside the frame: the north-west corner's line bends round its bottom-right.
    const struct {
        const char* suffix;
        bool top, bottom, left, right;
    } pieces[] = {{"nw", true, false, true, false}, {"n", true, false, false, false}, {"ne", true, false, false, true},
                  {"e", false, false, false, true}, {"se", false, true, false, true}, {"s", false, true, false, false},
                  {"sw", false, true, true, false}, {"w", false, false, true, false}};
    for (const auto& p : pieces) {
        files.push_back(
            FramePiece("final_gui/gui_" + set + "_" + p.suffix + ".png", side, p.top, p.bottom, p.left, p.right));
    }
}

/// A symbol: a disc of the colour with a white mark drawn by the distance function.
SampleFile Icon(const std::string& name, int side, const Colour& colour,
                const std::function<float(float, float)>& mark) {
    return Texture(name, side, side, [=](float x, float y) {
        const float c = static_cast<float>(side) / 2;
        const Colour disc = Over(kWhite, Cover(mark(x - c, y - c)), colour);
        return Colour{disc.r, disc.g, disc.b, disc.a * Cover(Disc(x, y, c, c, c - 1))};
    });
}

/// An atlas of four coloured round buttons side by side, as the pad's symbols.
SampleFile PadSheet(const std::string& name, const Colour (&colours)[4]) {
    return Texture(name, 128, 32, [=](float x, float y) {
        const int i = std::clamp(static_cast<int>(x / 32), 0, 3);
        const float cx = static_cast<float>(i) * 32 + 16;
        const Colour body = Over(kWhite, Cover(std::fabs(Disc(x, y, cx, 16, 11)) - 1), colours[i]);
        return Colour{body.r, body.g, body.b, body.a * Cover(Disc(x, y, cx, 16, 14))};
    });
}

/// The lock-pick's atlas (256 x 256): eight symbols in the left half, four rows of two; the socket
/// (tinted) and its rim in the top row's right half; the match marker and the selection ring below
/// them; the wheel body, a disc, in the lower-right quarter.
SampleFile LockpickAtlas() {
    return Texture("lockpick.png", 256, 256, [](float x, float y) {
        const int col = static_cast<int>(x / 64), row = static_cast<int>(y / 64);
        const float cx = static_cast<float>(col) * 64 + 32, cy = static_cast<float>(row) * 64 + 32;
        const float lx = x - cx, ly = y - cy;
        if (col < 2) {
            // Symbol (col x 4 + row): a white mark of its own shape.
            float d = 0;
            switch (col * 4 + row) {
                case 0: d = Disc(lx, ly, 0, 0, 18); break;
                case 1: d = RoundRect(lx, ly, -16, -16, 16, 16, 2); break;
                case 2: d = std::max(std::fabs(lx) + std::fabs(ly) - 22, -1.0f); break;
                case 3: d = std::min(RoundRect(lx, ly, -20, -5, 20, 5, 1), RoundRect(lx, ly, -5, -20, 5, 20, 1)); break;
                case 4: d = std::fabs(Disc(lx, ly, 0, 0, 16)) - 4; break;
                case 5: d = std::max(ly - 14, std::fabs(lx) * 1.7f - ly - 20); break;
                case 6: d = std::min(Disc(lx, ly, -9, 0, 9), Disc(lx, ly, 9, 0, 9)); break;
                default: d = std::fabs(RoundRect(lx, ly, -16, -16, 16, 16, 4)) - 4; break;
            }
            return Colour{1, 1, 1, Cover(d)};
        }
        if (row == 0 && col == 2) return Colour{1, 1, 1, Cover(Disc(x, y, cx, cy, 28))};
        if (row == 0) return Colour{kGold.r, kGold.g, kGold.b, Cover(std::fabs(Disc(x, y, cx, cy, 28)) - 2)};
        if (row == 1 && col == 3)
            return Colour{0.4f, 0.9f, 0.4f, Cover(std::max(std::fabs(lx) - 12, std::fabs(ly) - 28))};
        if (row == 1) return Colour{1, 1, 0.6f, Cover(std::fabs(Disc(x, y, cx, cy, 24)) - 3)};
        // The body: a dark disc with a gold rim over the whole quarter.
        const float d = Disc(x, y, 192, 192, 62);
        const Colour c = Over(kGold, Cover(std::fabs(d + 3) - 2), {0.25f, 0.22f, 0.20f, 1});
        return Colour{c.r, c.g, c.b, Cover(d)};
    });
}

/// The symbol puzzle's atlas (256 x 256, cells of 32): three layers of four marks each in rows 0 to 2
/// (outer, middle, inner; a symbol stacks one of each), the time-bar square, the grid line and the
/// link band in row 0 from column 4, and the cursor's glow over the lower-right quarter.
SampleFile HackingAtlas() {
    return Texture("hacking_symbols.png", 256, 256, [](float x, float y) {
        if (x >= 128 && y >= 128) {
            const float r = std::hypot(x - 192, y - 192) / 64;
            return Colour{0.6f, 0.7f, 1, std::max(0.0f, 1 - r) * 0.6f};
        }
        const int col = static_cast<int>(x / 32), row = static_cast<int>(y / 32);
        const float lx = x - (static_cast<float>(col) * 32 + 16), ly = y - (static_cast<float>(row) * 32 + 16);
        if (row == 0 && col == 4) return Colour{1, 1, 1, Cover(RoundRect(lx, ly, -13, -13, 13, 13, 3))};
        if (row == 0 && col == 5) return kWhite;
        if (row == 0 && col == 6) return Colour{1, 1, 1, Cover(std::fabs(ly) - 10)};
        if (row > 2 || col > 3) return kClear;
        const float scale = row == 0 ? 14.0f : row == 1 ? 9.0f : 4.0f;
        float d = 0;
        switch (col) {
            case 0: d = std::fabs(Disc(lx, ly, 0, 0, scale)) - 1.5f; break;
            case 1: d = std::fabs(RoundRect(lx, ly, -scale, -scale, scale, scale, 1)) - 1.5f; break;
            case 2: d = std::fabs(std::fabs(lx) + std::fabs(ly) - scale) - 1.5f; break;
            default:
                d = std::min(std::fabs(lx), std::fabs(ly)) - 1.5f + std::max(0.0f, std::hypot(lx, ly) - scale);
                break;
        }
        return Colour{1, 1, 1, Cover(d)};
    });
}

}  // namespace

SampleFiles InterfaceTextures_Files() {
    SampleFiles files;
    const Colour blue{0.25f, 0.45f, 0.80f, 1.0f};
    const Colour green{0.25f, 0.65f, 0.35f, 1.0f};
    const Colour red{0.75f, 0.25f, 0.22f, 1.0f};
    const Colour amber{0.85f, 0.60f, 0.20f, 1.0f};

    files.push_back(Icon("inventory/examine.png", 64, blue,
                         [](float x, float y) { return std::fabs(std::hypot(x + 4, y + 4) - 12) - 3; }));
    files.push_back(
        Icon("inventory/use.png", 64, green, [](float x, float y) { return RoundRect(x, y, -18, -5, 18, 5, 2); }));
    files.push_back(Icon("inventory/combine.png", 64, amber, [](float x, float y) {
        return std::min(RoundRect(x, y, -16, -4, 16, 4, 1), RoundRect(x, y, -4, -16, 4, 16, 1));
    }));
    files.push_back(Texture("radialmenu/radialmenu_chatbubbles.png", 64, 32,
                            Panel(64, 32, 12, {0.92f, 0.90f, 0.84f, 0.95f}, kDarkGold)));
    files.push_back(
        Texture("final_gui/gui_button01.png", 64, 32, Panel(64, 32, 6, {0.30f, 0.24f, 0.16f, 1.0f}, kGold)));
    AddFrameSet(files, "frame02", 8);
    files.push_back(Texture("final_gui/gui_backgrnd_box01.png", 32, 32, [](float x, float y) {
        const float edge = std::min(std::min(x, 32 - x), std::min(y, 32 - y)) / 16;
        return Mix({0.02f, 0.02f, 0.03f, 0.9f}, kPanel, edge);
    }));
    files.push_back(Texture("final_gui/gui_menutext_highlight.png", 128, 32, [](float x, float y) {
        const float dx = (x - 64) / 64, dy = (y - 16) / 16;
        return Colour{kGold.r, kGold.g, kGold.b, 0.6f * std::max(0.0f, 1 - dx * dx) * std::max(0.0f, 1 - dy * dy)};
    }));
    files.push_back(Texture("final_gui/gui_tab01.png", 64, 32, Panel(64, 32, 8, {0.20f, 0.17f, 0.13f, 1.0f}, kGold)));
    files.push_back(Texture("final_gui/gui_bar01.png", 256, 16, Panel(256, 16, 4, {0.18f, 0.15f, 0.11f, 1.0f}, kGold)));
    const struct {
        const char* name;
        float dx, dy;
    } arrows[] = {{"left", -1, 0}, {"right", 1, 0}, {"up", 0, -1}, {"down", 0, 1}};
    for (const auto& a : arrows) {
        files.push_back(Texture(std::string("final_gui/gui_arrow_") + a.name + ".png", 32, 32, [=](float x, float y) {
            return Colour{kGold.r, kGold.g, kGold.b, Cover(Arrow(x, y, 32, a.dx, a.dy))};
        }));
    }
    for (const char* part : {"gui_slider_bar_left", "gui_slider_bar_right", "gui_slider_center"}) {
        files.push_back(Texture(std::string("final_gui/") + part + ".png", 16, 16, Panel(16, 16, 0, kPanel, kGold)));
    }
    for (const char* part : {"gui_slider_end_left", "gui_slider_end_right"}) {
        files.push_back(Texture(std::string("final_gui/") + part + ".png", 16, 16, Panel(16, 16, 6, kGold, kDarkGold)));
    }
    files.push_back(Texture("final_gui/gui_button_circle.png", 64, 64, [](float x, float y) {
        return Colour{kGold.r, kGold.g, kGold.b, Cover(std::fabs(Disc(x, y, 32, 32, 28)) - 2)};
    }));
    files.push_back(Texture("actionicons/icon_background_circle.png", 64, 64, [](float x, float y) {
        return Over(kGold, Cover(std::fabs(Disc(x, y, 32, 32, 29)) - 1.5f),
                    {kPanel.r, kPanel.g, kPanel.b, kPanel.a * Cover(Disc(x, y, 32, 32, 30))});
    }));
    files.push_back(Texture("inventory/mobile.png", 512, 256, Panel(512, 256, 24, {0.12f, 0.12f, 0.14f, 1.0f}, kGold)));
    files.push_back(
        Texture("inventory/journal.png", 512, 256, Panel(512, 256, 8, {0.55f, 0.45f, 0.30f, 1.0f}, kDarkGold)));
    files.push_back(Texture("gui_healthbar_surround.png", 128, 16, Panel(128, 16, 4, kClear, kGold)));
    // The option slider's strip, a quarter or so per piece: left cap, fill, empty part, knob, right cap.
    // The knob is drawn as wide as the track and thin, centred on the end of the fill: only a notch in
    // the middle of its quarter shows.
    files.push_back(Texture("final_gui/slider.png", 128, 16, [](float x, float y) {
        const bool bar = y >= 5 && y < 11;
        if (x < 32)
            return x >= 24 && bar ? kGold
                   : x >= 24      ? kClear
                                  : Colour{kGold.r, kGold.g, kGold.b, y >= 2 && y < 14 ? 1.0f : 0.0f};
        if (x < 48) return bar ? kGold : kClear;
        if (x < 64) return bar ? kDarkGold : kClear;
        if (x < 96) return x >= 79 && x < 81 ? kWhite : kClear;
        return x < 104 && bar ? kDarkGold
               : x >= 104     ? Colour{kGold.r, kGold.g, kGold.b, y >= 2 && y < 14 ? 1.0f : 0.0f}
                              : kClear;
    }));
    files.push_back(Icon("eax_logo.png", 64, {0.2f, 0.2f, 0.25f, 1.0f},
                         [](float x, float y) { return std::fabs(Disc(x, y, 0, 0, 16)) - 3; }));
    files.push_back(Texture("dot.png", 16, 16, [](float x, float y) {
        return Colour{1, 1, 1, Cover(Disc(x, y, 8, 8, 6))};
    }));
    files.push_back(Texture("up.png", 32, 32, [](float x, float y) {
        return Colour{1, 1, 1, Cover(Arrow(x, y, 32, 0, -1))};
    }));
    files.push_back(Texture("left.png", 32, 32, [](float x, float y) {
        return Colour{1, 1, 1, Cover(Arrow(x, y, 32, -1, 0))};
    }));
    // The mouse pointer: a white arrowhead with a dark rim, its tip at texel (2, 2).
    files.push_back(Texture("pointer.png", 32, 32, [](float x, float y) {
        const float side = 2 - x;
        const float lower = ((x - 2) * 8 + (y - 28) * 18) / std::hypot(8.0f, 18.0f);
        const float upper = ((x - 20) - (y - 20)) / std::numbers::sqrt2_v<float>;
        const float d = std::max({side, lower, upper});
        const Colour c = Over({0.05f, 0.05f, 0.05f, 1}, Cover(std::fabs(d + 1.0f) - 1.0f), kWhite);
        return Colour{c.r, c.g, c.b, c.a * Cover(d)};
    }));
    files.push_back(Texture("joypad.png", 256, 128, Panel(256, 128, 48, {0.22f, 0.22f, 0.25f, 1.0f}, kWhite)));
    files.push_back(Texture("pointpad.png", 128, 128, [](float x, float y) {
        return Colour{1, 1, 1, 0.8f * Cover(std::fabs(Disc(x, y, 64, 64, 50)) - 2)};
    }));
    files.push_back(Icon("interaction_possible.png", 32, amber, [](float x, float y) { return Disc(x, y, 0, 0, 4); }));
    files.push_back(PadSheet("gui_combined_icons_pc.png", {blue, green, red, amber}));
    files.push_back(Texture("gui_inventory_circle.png", 128, 128, [](float x, float y) {
        return Colour{kGold.r, kGold.g, kGold.b, Cover(std::fabs(Disc(x, y, 64, 64, 58)) - 3)};
    }));
    files.push_back(PadSheet("xbox_buttons.png", {green, red, blue, amber}));
    files.push_back(PadSheet("xbox_buttons2.png", {kWhite, {0.1f, 0.1f, 0.1f, 1}, kDarkGold, kGold}));
    files.push_back(PadSheet("xbox_buttons3.png", {{0.4f, 0.4f, 0.45f, 1}, {0.4f, 0.4f, 0.45f, 1}, blue, red}));
    files.push_back(Texture("xbox_dpad.png", 64, 64, [](float x, float y) {
        return Colour{0.8f, 0.8f, 0.8f,
                      Cover(std::min(RoundRect(x, y, 22, 4, 42, 60, 3), RoundRect(x, y, 4, 22, 60, 42, 3)))};
    }));

    // The inventory's box, combine and refusal icons, and the minigames' atlases.
    files.push_back(Texture("gui_inventory_box.png", 64, 64, Panel(64, 64, 10, {0.10f, 0.09f, 0.08f, 0.75f}, kGold)));
    files.push_back(Icon("inventory/plus.png", 64, green, [](float x, float y) {
        return std::min(RoundRect(x, y, -18, -5, 18, 5, 1), RoundRect(x, y, -5, -18, 5, 18, 1));
    }));
    files.push_back(Icon("inventory/forbidden.png", 64, red, [](float x, float y) {
        const float ring = std::fabs(std::hypot(x, y) - 18) - 4;
        const float bar = std::fabs((x - y) / std::numbers::sqrt2_v<float>) - 4 + std::max(0.0f, std::hypot(x, y) - 18);
        return std::min(ring, bar);
    }));
    files.push_back(LockpickAtlas());
    files.push_back(HackingAtlas());
    // The interaction menu's action icons, each a white mark on a disc of its category's colour.
    const auto ring = [](float r, float width) {
        return [=](float x, float y) { return std::fabs(std::hypot(x, y) - r) - width; };
    };
    const auto bar = [](float x, float y) { return RoundRect(x, y, -14, -4, 14, 4, 2); };
    const auto cross = [](float x, float y) {
        const float u = (x + y) / std::numbers::sqrt2_v<float>, v = (x - y) / std::numbers::sqrt2_v<float>;
        return std::min(RoundRect(u, v, -16, -3, 16, 3, 1), RoundRect(u, v, -3, -16, 3, 16, 1));
    };
    const auto plus = [](float x, float y) {
        return std::min(RoundRect(x, y, -14, -4, 14, 4, 1), RoundRect(x, y, -4, -14, 4, 14, 1));
    };
    const struct {
        const char* name;
        Colour colour;
        std::function<float(float, float)> mark;
    } actions[] = {
        {"fight", red, cross},
        {"hack", blue, [](float x, float y) { return std::fabs(RoundRect(x, y, -12, -12, 12, 12, 2)) - 2.5f; }},
        {"hide", {0.35f, 0.35f, 0.45f, 1}, [](float x, float y) { return std::max(Disc(x, y, 0, 4, 14), -y - 2); }},
        {"lookat", blue,
         [](float x, float y) { return std::min(std::fabs(Disc(x, y, 0, 0, 12)) - 2.5f, Disc(x, y, 0, 0, 5)); }},
        {"navigation", green, [](float x, float y) { return Arrow(x + 32, y + 32, 64, 1, 0); }},
        {"open", green,
         [](float x, float y) { return std::max(std::fabs(Disc(x, y, 0, 0, 12)) - 3, -(x - 4) * 0.5f - 1); }},
        {"pickup", amber, [](float x, float y) { return Arrow(x + 32, y + 32, 64, 0, 1); }},
        {"push", amber,
         [](float x, float y) {
             return std::min(Arrow(x + 30, y + 32, 64, 1, 0), RoundRect(x, y, -16, -3, -4, 3, 1));
         }},
        {"sense", blue, ring(12, 2.5f)},
        {"sense2", blue,
         [](float x, float y) {
             return std::min(std::fabs(Disc(x, y, 0, 0, 14)) - 2, std::fabs(Disc(x, y, 0, 0, 6)) - 2);
         }},
        {"spider_attack", red, plus},
        {"spider_download", blue,
         [](float x, float y) {
             return std::min(Arrow(x + 32, y + 28, 64, 0, 1), RoundRect(x, y, -14, 12, 14, 16, 1));
         }},
        {"talk",
         {0.92f, 0.90f, 0.84f, 1},
         [](float x, float y) { return std::fabs(RoundRect(x, y, -15, -10, 15, 10, 5)) - 2.5f; }},
        {"use", green, bar},
        {"use_minigame", amber,
         [](float x, float y) { return std::min(std::fabs(Disc(x, y, 0, 0, 13)) - 2, Disc(x, y, 0, 0, 4)); }},
    };
    for (const auto& a : actions)
        files.push_back(Icon(std::string("actionicons/icon_") + a.name + ".png", 64, a.colour, a.mark));
    // The inventory's scroll arrows.
    for (const auto& a : arrows) {
        files.push_back(Texture(std::string("inventory/") + a.name + ".png", 32, 32, [=](float x, float y) {
            return Colour{kGold.r, kGold.g, kGold.b, Cover(Arrow(x, y, 32, a.dx, a.dy))};
        }));
    }
    // The focus marker over what the player can act on, and the soft glow behind a highlighted one.
    files.push_back(Texture("focusfield_active.png", 64, 64, [](float x, float y) {
        return Colour{kGold.r, kGold.g, kGold.b, Cover(std::fabs(Disc(x, y, 32, 32, 26)) - 2.5f)};
    }));
    files.push_back(Texture("gui_hightlight_fx.png", 64, 64, [](float x, float y) {
        const float d = std::clamp(1 - std::hypot(x - 32, y - 32) / 32, 0.0f, 1.0f);
        return Colour{1, 1, 1, d * d};
    }));
    // The speed trails' ribbon, drawn additively: bright along its middle, fading to nothing at both edges
    // and towards its tail.
    SampleFile trail = Texture("speedtrail.png", 64, 16, [](float x, float y) {
        const float across = 1 - std::fabs(y / 8 - 1);
        const float v = across * across * std::sqrt(1 - x / 64);
        return Colour{v, v, v, v};
    });
    trail.path = "art/dynels/effects/speedtrail.png";
    files.push_back(std::move(trail));

    // The frame's second set and its background.
    AddFrameSet(files, "frame01", 16);
    files.push_back(Texture("final_gui/gui_backgrnd_box02.png", 64, 64, [](float x, float y) {
        const float edge = std::min(std::min(x, 64 - x), std::min(y, 64 - y)) / 32;
        return Mix({0.10f, 0.08f, 0.05f, 0.95f}, {0.20f, 0.16f, 0.10f, 0.92f}, edge);
    }));
    return files;
}
