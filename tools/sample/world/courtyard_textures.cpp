// The courtyard's textures, drawn by code: paving, plaster, stone, wood, iron, the lantern's pane, the
// water's tint, the dusk sky, the glow's soft spot, the flame and the cypress sprite. Every one is a
// DDS file with its full mipmap chain; the noise is a fixed hash, so the bytes never change.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "dds_file.h"
#include "sample_world.h"

namespace {

struct Rgb {
    float r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(const Rgb& c, float f) {
    return {c.r * f, c.g * f, c.b * f};
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

std::uint32_t Texel(const Rgb& c, float alpha = 1) {
    return Argb(Byte(alpha), Byte(c.r), Byte(c.g), Byte(c.b));
}

/// A hash of integer coordinates to [0, 1).
float Hash(int x, int y, int seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

/// Smooth value noise that repeats every period cells.
float Noise(float x, float y, int period, int seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const auto at = [&](int i, int j) {
        return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

/// Noise of three octaves over a texture of the side, repeating with it.
float Fractal(int x, int y, int side, int cells, int seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int octave = 0; octave < 3; ++octave) {
        const float scale = static_cast<float>(cells << octave) / static_cast<float>(side);
        sum += amplitude *
               Noise(static_cast<float>(x) * scale, static_cast<float>(y) * scale, cells << octave, seed + octave);
        weight += amplitude;
        amplitude *= 0.5f;
    }
    return sum / weight;
}

using Painter = std::function<std::uint32_t(int x, int y)>;

SampleFile Texture(const std::string& name, int width, int height, const Painter& paint) {
    std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) texels[static_cast<std::size_t>(y) * width + x] = paint(x, y);
    }
    return {"init", "data/world/tex/" + name, DdsFile_Argb(width, height, texels, true)};
}

/// Slabs of 64 texels in rows offset by half a slab, each its own shade, in mortar joints.
std::uint32_t Paving(int x, int y) {
    const int row = y / 64;
    const int xs = x + (row % 2) * 32;
    const int column = (xs / 64) % 4;
    const int jx = xs % 64, jy = y % 64;
    const float slab = Hash(column, row, 11);
    const float grain = Fractal(x, y, 256, 16, 3);
    Rgb c = Mix({0.50f, 0.46f, 0.40f}, {0.62f, 0.57f, 0.49f}, slab);
    c = Scale(c, 0.8f + 0.35f * grain);
    const int edge = std::min(std::min(jx, 63 - jx), std::min(jy, 63 - jy));
    if (edge < 2)
        c = Scale(c, 0.45f);
    else if (edge < 4)
        c = Scale(c, 0.8f);
    return Texel(c);
}

/// Warm plaster, stained towards the foot, under a dark red frieze in the top rows: the top of every
/// wall, and the mark by which a picture shows that textures stand upright.
std::uint32_t Plaster(int x, int y) {
    const float stain = Fractal(x, y, 256, 8, 21);
    const float fine = Fractal(x, y, 256, 32, 27);
    Rgb c = Mix({0.72f, 0.58f, 0.42f}, {0.80f, 0.68f, 0.50f}, stain);
    c = Scale(c, 0.85f + 0.2f * fine - 0.15f * static_cast<float>(y) / 256.0f);
    if (y < 20) c = Scale(Mix({0.42f, 0.12f, 0.08f}, {0.5f, 0.16f, 0.1f}, fine), y < 2 || y > 17 ? 0.6f : 1.0f);
    return Texel(c);
}

/// Pale limestone in courses of 32 texels.
std::uint32_t Stone(int x, int y) {
    const float grain = Fractal(x, y, 128, 8, 41);
    Rgb c = Mix({0.66f, 0.62f, 0.55f}, {0.78f, 0.74f, 0.66f}, grain);
    if (y % 32 < 1) c = Scale(c, 0.7f);
    return Texel(c);
}

/// Boards of 32 texels with a grain along them.
std::uint32_t Wood(int x, int y) {
    const int board = y / 32;
    const float grain = Noise(static_cast<float>(x) / 32.0f, static_cast<float>(y) * 0.5f, 4, 51 + board);
    Rgb c = Mix({0.30f, 0.18f, 0.10f}, {0.45f, 0.28f, 0.15f}, grain * 0.7f + 0.3f * Hash(board, 0, 53));
    if (y % 32 < 2) c = Scale(c, 0.5f);
    return Texel(c);
}

std::uint32_t Iron(int x, int y) {
    const float rust = Fractal(x, y, 64, 8, 61);
    return Texel(Mix({0.12f, 0.11f, 0.10f}, {0.30f, 0.17f, 0.10f}, rust * rust));
}

/// A warm pane in an iron frame.
std::uint32_t LanternPane(int x, int y) {
    const bool frame = x < 6 || x > 57 || y < 6 || y > 57 || (x > 29 && x < 34);
    return Texel(frame ? Rgb{0.1f, 0.08f, 0.07f} : Rgb{1.0f, 0.82f, 0.5f});
}

/// The water's own colour under the reflection: deep blue-green with faint ripples.
std::uint32_t Water(int x, int y) {
    const float ripple = Fractal(x, y, 64, 4, 71);
    return Texel(Mix({0.10f, 0.22f, 0.26f}, {0.16f, 0.30f, 0.34f}, ripple));
}

/// Dusk from the zenith (top row) to below the horizon (bottom row): deep indigo, violet, a rose
/// band and an orange glow at the horizon, with a few stars high up.
std::uint32_t Sky(int x, int y) {
    const float t = static_cast<float>(y) / 255.0f;
    const Rgb zenith{0.05f, 0.06f, 0.18f}, high{0.16f, 0.14f, 0.34f}, rose{0.62f, 0.34f, 0.40f},
        horizon{0.95f, 0.55f, 0.28f}, below{0.30f, 0.20f, 0.18f};
    Rgb c;
    if (t < 0.45f)
        c = Mix(zenith, high, t / 0.45f);
    else if (t < 0.75f)
        c = Mix(high, rose, (t - 0.45f) / 0.3f);
    else if (t < 0.88f)
        c = Mix(rose, horizon, (t - 0.75f) / 0.13f);
    else
        c = Mix(horizon, below, (t - 0.88f) / 0.12f);
    if (t < 0.5f && Hash(x, y, 81) > 0.9975f) c = Mix(c, {1, 1, 0.95f}, 0.8f);
    return Texel(c);
}

/// White, its alpha falling smoothly from the centre to nothing at the edge.
std::uint32_t GlowSpot(int x, int y) {
    const float dx = (static_cast<float>(x) - 31.5f) / 32.0f, dy = (static_cast<float>(y) - 31.5f) / 32.0f;
    const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
    const float a = (1 - d) * (1 - d);
    return Texel({a, a, a}, a);
}

/// A flame: a yellow core in an orange tongue, darker and thinner at the top, added to what lies
/// behind (black is nothing).
std::uint32_t Flame(int x, int y) {
    const float u = (static_cast<float>(x) - 31.5f) / 32.0f;
    const float v = static_cast<float>(y) / 63.0f;  // 0 at the top
    const float width = 0.25f + 0.6f * v * (1.2f - v);
    const float d = std::min(1.0f, std::sqrt(u * u / (width * width) + (v - 0.65f) * (v - 0.65f) * 4.0f));
    const float heat = 1 - d;
    const Rgb c = Mix({0.7f, 0.15f, 0.02f}, {1.0f, 0.85f, 0.4f}, heat * heat);
    return Texel(Scale(c, heat), heat);
}

/// A cypress: a dark green spindle on a short trunk, its outside transparent.
std::uint32_t Cypress(int x, int y) {
    const float u = (static_cast<float>(x) - 63.5f) / 64.0f;
    const float v = static_cast<float>(y) / 255.0f;  // 0 at the top
    const float leaf = Fractal(x, y, 128, 16, 91);
    if (v > 0.93f) {
        return std::fabs(u) < 0.06f ? Texel({0.25f, 0.17f, 0.1f}) : Texel({0, 0, 0}, 0);
    }
    const float half = 0.95f * std::sin(3.14159f * std::pow(v / 0.93f, 0.7f)) * (0.55f + 0.45f * v);
    const bool inside = std::fabs(u) < half * (0.8f + 0.35f * leaf);
    if (!inside) return Texel({0, 0, 0}, 0);
    const Rgb c = Mix({0.06f, 0.14f, 0.07f}, {0.16f, 0.28f, 0.12f}, leaf * (0.6f + 0.4f * (u + 1) / 2));
    return Texel(c);
}

}  // namespace

SampleFiles SampleWorld_Textures() {
    return {Texture("paving.dds", 256, 256, Paving),  Texture("plaster.dds", 256, 256, Plaster),
            Texture("stone.dds", 128, 128, Stone),    Texture("wood.dds", 128, 128, Wood),
            Texture("iron.dds", 64, 64, Iron),        Texture("lantern.dds", 64, 64, LanternPane),
            Texture("water.dds", 64, 64, Water),      Texture("sky.dds", 64, 256, Sky),
            Texture("glow.dds", 64, 64, GlowSpot),    Texture("flame.dds", 64, 64, Flame),
            Texture("cypress.dds", 128, 256, Cypress)};
}
