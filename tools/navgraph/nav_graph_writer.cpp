/*
 * Builds a navigation graph of nodes with vertices and links, then serialises it into
 * little-endian bytes. NavGraphWriter_Convert takes the graph either from the statements that
 * NavGraphSource_Parse reads or from the floor triangles that NavGraphSource_FromFloor selects,
 * and hands it to NavGraphWriter_Write. Both sources may leave a link's cost at -1, which the
 * writer replaces with one derived from the distance between the two nodes' centres. Errors travel
 * as strings, empty on success, and are checked before the next stage runs.
 */
#include "nav_graph_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "model_source.h"

namespace {

void PutU8(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
}
// Low byte first: 0x1234 goes out as 34 12. Higher bits are dropped without notice, so the range
// has to be checked before the call.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutF32(std::vector<std::uint8_t>& out, float f) {
    const auto v = std::bit_cast<std::uint32_t>(f);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

// The whole word must be one number, so "12x" fails. When this returns false, out may still hold a
// parsed value outside the range.
bool ParseInt(const std::string& word, int lo, int hi, int& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && out >= lo && out <= hi;
}

bool ParseFloat(const std::string& word, float& out) {
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The mean of the vertices. A node without any gets the origin, since dividing by 1 avoids 0/0.
std::array<float, 3> Centre(const NavGraphSourceNode& node) {
    std::array<float, 3> c{};
    for (const auto& v : node.vertices) {
        for (int k = 0; k < 3; ++k) c[k] += v[k];
    }
    for (float& value : c) value /= node.vertices.empty() ? 1.0f : static_cast<float>(node.vertices.size());
    return c;
}

using EdgeKey = std::tuple<float, float, float, float, float, float>;

EdgeKey KeyOf(const v3d_CUtilVec3<float>& a, const v3d_CUtilVec3<float>& b) {
    return {a.x, a.y, a.z, b.x, b.y, b.z};
}

}  // namespace

// Makes one node per floor triangle in two passes: the first records nodes and directed edges, the
// second links triangles that share an edge. A neighbour can come later in the input, so linking
// waits until the map is complete.
NavGraphSource NavGraphSource_FromFloor(std::span<const ModelSource> models, float maxSlopeDegrees) {
    NavGraphSource source;
    // The z of a unit normal is the cosine of the slope. For 60 degrees this is about 0.5: a
    // normal (0, 3, 4) of length 5 passes with 4 >= 2.5, while (12, 0, 5) of length 13 fails with
    // 5 < 6.5. Triangles facing down have a negative z and fail for limits below 90.
    const float minRise = std::cos(maxSlopeDegrees * 3.14159265f / 180.0f);
    // Each floor edge by its two points, in the direction its triangle runs them.
    std::map<EdgeKey, int> edges;
    std::vector<std::array<v3d_CUtilVec3<float>, 3>> corners;
    for (const ModelSource& model : models) {
        if (model.frames.empty()) continue;
        const auto& vertices = model.frames[0].vertices;
        for (const ModelSourceTriangle& t : model.triangles) {
            std::array<v3d_CUtilVec3<float>, 3> c;
            bool inside = true;
            for (int k = 0; k < 3; ++k) {
                inside = inside && t.corners[k] >= 0 && std::size_t(t.corners[k]) < vertices.size();
                if (inside) c[std::size_t(k)] = vertices[std::size_t(t.corners[k])].position;
            }
            if (!inside) return source.error = "model \"" + model.name + "\": a corner outside its vertices", source;
            const v3d_CUtilVec3<float> n = (c[1] - c[0]).Cross(c[2] - c[0]);
            const float length = n.GetLength();
            // The negated test also drops triangles with NaN corners, which would break the
            // ordering of the map's float keys.
            if (!(length > 0) || n.z < minRise * length) continue;
            if (corners.size() == 0x10000) return source.error = "more than 65536 floor triangles", source;
            NavGraphSourceNode node;
            node.index = static_cast<int>(corners.size());
            for (const auto& p : c) node.vertices.push_back({p.x, p.y, p.z});
            source.nodes.push_back(node);
            // Keys hold positions, not vertex numbers, so triangles of different models also meet
            // where their coordinates are exactly equal. If two triangles run an edge in the same
            // direction, the later one replaces the earlier.
            for (int k = 0; k < 3; ++k) edges[KeyOf(c[std::size_t(k)], c[std::size_t(k + 1) % 3])] = node.index;
            corners.push_back(c);
        }
    }
    for (NavGraphSourceNode& node : source.nodes) {
        const auto& c = corners[std::size_t(node.index)];
        for (int k = 0; k < 3; ++k) {
            // Neighbours wound the same way run their shared edge in opposite directions: where
            // this triangle goes from A to B, the other goes from B to A, so the lookup swaps the
            // ends.
            const auto it = edges.find(KeyOf(c[std::size_t(k + 1) % 3], c[std::size_t(k)]));
            if (it == edges.end() || it->second == node.index) continue;
            bool known = false;
            for (const NavGraphSourceLink& link : node.links) known = known || link.neighbour == it->second;
            if (!known) node.links.push_back({it->second, -1});
        }
    }
    return source;
}

NavGraphSource NavGraphSource_Parse(std::string_view text) {
    NavGraphSource source;
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    // The returned copy keeps the nodes read so far, so error has to be tested before they are
    // used.
    const auto fail = [&](const std::string& why) {
        source.error = "line " + std::to_string(number) + ": " + why;
        return source;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "node") {
            NavGraphSourceNode node;
            if (w.size() != 2 || !ParseInt(w[1], 0, 0xFFFF, node.index)) return fail("node needs an index 0 to 65535");
            source.nodes.push_back(node);
            continue;
        }
        if (source.nodes.empty()) return fail("\"" + w[0] + "\" before the first node");
        NavGraphSourceNode& node = source.nodes.back();
        if (w[0] == "v") {
            std::array<float, 3> v{};
            if (w.size() != 4 || !ParseFloat(w[1], v[0]) || !ParseFloat(w[2], v[1]) || !ParseFloat(w[3], v[2])) {
                return fail("v needs three finite numbers");
            }
            node.vertices.push_back(v);
        } else if (w[0] == "link") {
            NavGraphSourceLink link;
            if (w.size() != 3 || !ParseInt(w[1], 0, 0xFFFF, link.neighbour)) return fail("link needs a node index");
            if (w[2] == "auto") {
                // No written cost can collide with -1, because ParseInt refuses negative numbers
                // here.
                link.cost = -1;
            } else if (!ParseInt(w[2], 0, 0xFFFF, link.cost)) {
                return fail("a link's cost is 0 to 65535 or auto");
            }
            node.links.push_back(link);
        } else {
            return fail("unknown statement \"" + w[0] + "\"");
        }
    }
    return source;
}

// Writes a 16-bit node count, then per node a 16-bit index, an 8-bit vertex count, three floats
// per vertex, an 8-bit link count, and 16-bit neighbour and cost per link. A node with 3 vertices
// and 1 link takes 2 + 1 + 36 + 1 + 4 = 44 bytes. On an error bytes holds a partial result.
std::string NavGraphWriter_Write(const NavGraphSource& source, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (source.nodes.size() > 0xFFFF) return "more than 65535 nodes";
    std::map<int, const NavGraphSourceNode*> byIndex;
    for (const NavGraphSourceNode& node : source.nodes) byIndex[node.index] = &node;
    PutU16(bytes, static_cast<std::uint32_t>(source.nodes.size()));
    for (const NavGraphSourceNode& node : source.nodes) {
        const std::string name = "node " + std::to_string(node.index);
        if (node.vertices.size() > 0xFF) return name + ": more than 255 vertices";
        if (node.links.size() > 0xFF) return name + ": more than 255 links";
        PutU16(bytes, static_cast<std::uint32_t>(node.index));
        PutU8(bytes, static_cast<std::uint32_t>(node.vertices.size()));
        for (const auto& v : node.vertices) {
            for (const float f : v) PutF32(bytes, f);
        }
        PutU8(bytes, static_cast<std::uint32_t>(node.links.size()));
        for (const NavGraphSourceLink& link : node.links) {
            int cost = link.cost;
            if (cost < 0) {
                const auto it = byIndex.find(link.neighbour);
                if (it == byIndex.end())
                    return name + ": an auto link to the missing node " + std::to_string(link.neighbour);
                const auto a = Centre(node);
                const auto b = Centre(*it->second);
                const float d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                          (a[2] - b[2]) * (a[2] - b[2]));
                // Ten units of cost per unit of distance, truncated and capped to fit 16 bits:
                // centres 5 apart give 50, and 7000 apart give 65535 instead of 70000. fmin also
                // turns a NaN distance into the cap, as casting NaN to int is undefined.
                cost = static_cast<int>(std::fmin(10.0f * d, 65535.0f));
            }
            PutU16(bytes, static_cast<std::uint32_t>(link.neighbour));
            PutU16(bytes, static_cast<std::uint32_t>(cost));
        }
    }
    return {};
}

std::string NavGraphWriter_Convert(const std::string& inPath, const std::string& outPath, const float* floorSlope) {
    std::ifstream in(inPath, std::ios::binary);
    if (!in) return "cannot read " + inPath;
    std::stringstream text;
    text << in.rdbuf();
    NavGraphSource source;
    if (floorSlope != nullptr) {
        const ModelSourceParse parse = ModelSource_Parse(text.str());
        if (!parse.error.empty()) return inPath + ": " + parse.error;
        source = NavGraphSource_FromFloor(parse.models, *floorSlope);
    } else {
        source = NavGraphSource_Parse(text.str());
    }
    if (!source.error.empty()) return inPath + ": " + source.error;
    std::vector<std::uint8_t> bytes;
    if (std::string error = NavGraphWriter_Write(source, bytes); !error.empty()) return inPath + ": " + error;
    // Opened only once the graph has been serialised, so a faulty input leaves an existing output
    // file untouched.
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return "cannot write " + outPath;
    return {};
}
