/*
 * Turns scene text into a lighting volume in three steps that LightVol_Convert chains: parse,
 * build, serialise. The build walks the octree depth first, and each cell asks for its corners by
 * grid coordinates, so a corner is lit when the first cell needs it and found again by later ones.
 * Cells refer to points by index, which is why points are never reordered or removed.
 */
#include "light_volume_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

// One over the square root of three: it gives the diagonals built from the signs below unit
// length.
constexpr float kAxis = 0.57735026f;
// The row order is also the order of a point's colours in the file, so it cannot change alone.
constexpr int kSigns[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                              {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};

// Refers to the scene without copying it, so the scene must outlive the builder. LightVol_Build
// fills the fields by position; their order matters.
struct Builder {
    const LightVolScene& scene;
    LightVolume out;
    std::map<std::array<int, 3>, int> pointAt;
    // Finest cells along each axis; grid coordinates run from 0 to this value inclusive.
    int side = 1;

    /// The point at grid coordinates (in steps of the finest cell), made once.
    int Point(int i, int j, int k) {
        // Integer keys match exactly, whereas computed positions of one corner could differ by
        // rounding and split it.
        const std::array<int, 3> key{i, j, k};
        if (const auto found = pointAt.find(key); found != pointAt.end()) return found->second;
        LightVolPoint p;
        for (int a = 0; a < 3; ++a) {
            const float f = static_cast<float>(key[a]) / static_cast<float>(side);
            // The far side takes the maximum corner itself, free of rounding. Elsewhere it is
            // interpolated: with side 8, coordinate 2 between -10 and 10 gives -10 + 20 * 0.25 =
            // -5.
            p.pos[a] = key[a] == side ? scene.hi[a] : scene.lo[a] + (scene.hi[a] - scene.lo[a]) * f;
        }
        const auto light = LightVol_Light(scene, p.pos);
        for (int d = 0; d < 8; ++d) {
            for (int c = 0; c < 3; ++c) {
                // Clamping comes before the conversion, because a value above 255 would wrap in a
                // byte. A channel of 0.5 becomes 127.5 and rounds to 128.
                const float v = std::clamp(light[d][c], 0.0f, 1.0f);
                p.colors[d][c] = static_cast<std::uint8_t>(std::lround(v * 255.0f));
            }
        }
        const int index = static_cast<int>(out.points.size());
        out.points.push_back(p);
        pointAt.emplace(key, index);
        return index;
    }

    /// The cell at grid corner (i, j, k) of size steps, and its subtree; answers its record count.
    int Cell(int i, int j, int k, int size, int level) {
        // The slot is taken before the children so that a parent precedes its subtree. It is kept
        // as an index, since the recursion grows the vector and may move its elements.
        const std::size_t at = out.cells.size();
        out.cells.emplace_back();
        std::array<int, 8> corners{};
        // Bit 0 of the number steps along x, bit 1 along y and bit 2 along z, so corner 5 lies at
        // the far x and z. The children below follow the same order.
        for (int c = 0; c < 8; ++c)
            corners[c] = Point(i + (c & 1 ? size : 0), j + (c & 2 ? size : 0), k + (c & 4 ? size : 0));
        int count = 1;
        const bool leaf = level == scene.depth;
        if (!leaf) {
            // Exact at every level: the size starts as a power of two and reaches 1 at the leaves.
            const int half = size / 2;
            for (int c = 0; c < 8; ++c)
                count += Cell(i + (c & 1 ? half : 0), j + (c & 2 ? half : 0), k + (c & 4 ? half : 0), half, level + 1);
        }
        out.cells[at].corners = corners;
        out.cells[at].leaf = leaf;
        // The count includes the cell itself: 1 for a leaf, 9 for a root with eight leaves. Adding
        // it to a cell's index leads past the whole subtree.
        out.cells[at].skip = count;
        return count;
    }
};

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Succeeds only on exactly n finite numbers with nothing behind them. Each word must be used up
// entirely, so "1.5x" fails, as do "inf" and "nan".
bool ParseFloats(std::istringstream& in, float* out, int n) {
    for (int i = 0; i < n; ++i) {
        std::string word;
        if (!(in >> word)) return false;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), out[i]);
        if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(out[i])) return false;
    }
    std::string rest;
    return !(in >> rest);
}

}  // namespace

std::array<std::array<float, 3>, 8> LightVol_Light(const LightVolScene& scene, const std::array<float, 3>& p) {
    std::array<std::array<float, 3>, 8> out{};
    for (auto& d : out) d = scene.ambient;
    for (const LightVolLight& light : scene.lights) {
        const float v[3] = {p[0] - light.pos[0], p[1] - light.pos[1], p[2] - light.pos[2]};
        const float d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // A point at the light's own position has no direction to it and would divide by zero;
        // that light adds nothing there.
        if (!(d2 > 0.0f)) continue;
        const float len = std::sqrt(d2);
        // The range scales the strength and is no cut-off: range 8 weighs 1 at distance 2 and
        // still 1/16 at distance 8.
        const float w = light.range * light.range / (16.0f * d2);
        for (int d = 0; d < 8; ++d) {
            const float e = kAxis * (kSigns[d][0] * v[0] + kSigns[d][1] * v[1] + kSigns[d][2] * v[2]) / len;
            // Directions at a right angle or more to the light's path get nothing, rather than a
            // negative share.
            if (e <= 0.0f) continue;
            for (int c = 0; c < 3; ++c) out[d][c] += light.color[c] * e * w;
        }
    }
    return out;
}

// Expects a depth from 0 to kLightVolMaxDepth, which the parser enforces. Cost grows about
// eightfold a level: depth 7 means 129 * 129 * 129 points.
LightVolume LightVol_Build(const LightVolScene& scene) {
    Builder b{scene, {}, {}, 1 << scene.depth};
    b.Cell(0, 0, 0, b.side, 0);
    // A member is not moved implicitly on return; without the move both lists would be copied.
    return std::move(b.out);
}

// After the two counts, points and cells both take 40 bytes each: 12 + 24 + 4 for a point, 4 + 4 +
// 32 for a cell.
std::vector<std::uint8_t> LightVol_Write(const LightVolume& volume) {
    std::vector<std::uint8_t> out;
    PutU32(out, static_cast<std::uint32_t>(volume.points.size()));
    PutU32(out, static_cast<std::uint32_t>(volume.cells.size()));
    for (const LightVolPoint& p : volume.points) {
        for (const float f : p.pos) PutU32(out, std::bit_cast<std::uint32_t>(f));
        for (const auto& colour : p.colors) out.insert(out.end(), colour.begin(), colour.end());
        PutU32(out, 0);
    }
    for (const LightVolCell& c : volume.cells) {
        PutU32(out, static_cast<std::uint32_t>(c.skip));
        PutU32(out, c.leaf ? 1u : 0u);
        for (const int i : c.corners) PutU32(out, static_cast<std::uint32_t>(i));
    }
    return out;
}

// Starts from an empty scene and stops at the first error, leaving what was read so far in it. A
// repeated bounds, depth or ambient line replaces the earlier one, while light lines add up.
std::string LightVol_ParseScene(const std::string& text, LightVolScene& out) {
    out = {};
    bool haveBounds = false;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::string word;
        if (!(in >> word)) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        float v[7];
        if (word == "bounds") {
            if (!ParseFloats(in, v, 6)) return where + "bounds takes six numbers";
            for (int a = 0; a < 3; ++a) {
                out.lo[a] = v[a];
                out.hi[a] = v[3 + a];
                // Flat boxes are refused as well, as the test is strict on each axis.
                if (!(out.hi[a] > out.lo[a])) return where + "the maximum corner must lie above the minimum";
            }
            haveBounds = true;
        } else if (word == "depth") {
            if (!ParseFloats(in, v, 1) || v[0] != std::floor(v[0]) || v[0] < 0 || v[0] > kLightVolMaxDepth)
                return where + "depth takes a whole number from 0 to " + std::to_string(kLightVolMaxDepth);
            out.depth = static_cast<int>(v[0]);
        } else if (word == "ambient") {
            if (!ParseFloats(in, v, 3)) return where + "ambient takes three numbers";
            out.ambient = {v[0], v[1], v[2]};
        } else if (word == "light") {
            if (!ParseFloats(in, v, 7) || v[6] < 0) return where + "light takes a position, a colour and a range";
            out.lights.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6]});
        } else {
            return where + "unknown item \"" + word + "\"";
        }
    }
    // Only the bounds are required; without the other items the scene has depth 0, black ambient
    // and no lights.
    if (!haveBounds) return "no bounds";
    return {};
}

std::string LightVol_Convert(const char* sceneFile, const char* volumeFile) {
    std::ifstream in(sceneFile, std::ios::binary);
    if (!in) return std::string("cannot read ") + sceneFile;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LightVolScene scene;
    if (std::string error = LightVol_ParseScene(text, scene); !error.empty()) return sceneFile + (": " + error);
    // The volume is complete in memory before the output is opened, so a scene error does not
    // truncate an existing file.
    const std::vector<std::uint8_t> bytes = LightVol_Write(LightVol_Build(scene));
    std::ofstream out(volumeFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return std::string("cannot write ") + volumeFile;
    return {};
}
