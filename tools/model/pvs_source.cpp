/*
 * Reads the text line by line into wall triangles and room boxes, one statement per line with its
 * keyword first. PvsSource_Parse cuts a line into words, Numbers turns the words after the keyword
 * into doubles, and the geometric checks run before anything is stored. The first fault ends the
 * loop and empties the result.
 */
#include "pvs_source.h"

#include <array>
#include <charconv>
#include <cmath>

#include "source_words.h"

namespace {

using Vec3d = v3d_CUtilVec3<double>;

/// The words after the keyword as n finite numbers, or false.
bool Numbers(const std::vector<std::string_view>& words, double* out, std::size_t n) {
    if (words.size() != n + 1) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view w = words[i + 1];
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), out[i]);
        // from_chars also accepts "inf" and "nan", hence the finite check; the end check refuses
        // trailing characters, as in "1.5x".
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(out[i])) return false;
    }
    return true;
}

}  // namespace

PvsSourceParse PvsSource_Parse(std::string_view text) {
    PvsSourceParse result;
    int line = 0;
    // An empty text still makes one pass, and the last line needs no newline: at then becomes size
    // + 1, which ends the loop.
    for (std::size_t at = 0; at <= text.size() && result.error.empty();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        ++line;
        const std::vector<std::string_view> w = ModelSource_Words(text.substr(at, end - at));
        at = end + 1;
        if (w.empty()) continue;
        const auto fail = [&](const std::string& why) { result.error = "line " + std::to_string(line) + ": " + why; };
        double v[9];
        if (w[0] == "wall") {
            if (!Numbers(w, v, 9)) {
                fail("\"wall\" takes three corners of three finite numbers");
                continue;
            }
            const std::array<Vec3d, 3> tri{Vec3d{v[0], v[1], v[2]}, Vec3d{v[3], v[4], v[5]}, Vec3d{v[6], v[7], v[8]}};
            const Vec3d normal = (tri[1] - tri[0]).Cross(tri[2] - tri[0]);
            const double size = std::max((tri[1] - tri[0]).GetSquaredLength(), (tri[2] - tri[0]).GetSquaredLength());
            // Both sides grow with the fourth power of length, so the test depends on the
            // triangle's shape, not on its units.
            if (!(normal.GetSquaredLength() > 1e-18 * size * size) || size == 0) {
                fail("a wall without area");
                continue;
            }
            result.source.walls.push_back(tri);
        } else if (w[0] == "room") {
            if (!Numbers(w, v, 6)) {
                fail("\"room\" takes a centre and half extents, six finite numbers");
                continue;
            }
            if (!(v[3] > 0 && v[4] > 0 && v[5] > 0)) {
                fail("a room's half extents are above 0");
                continue;
            }
            result.source.rooms.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}});
        } else {
            fail("unknown keyword \"" + std::string(w[0]) + "\"");
        }
    }
    // Statements before the faulty line may already have been stored.
    if (!result.error.empty()) result.source = {};
    return result;
}
