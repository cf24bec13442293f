/// The visibility builder's input: wall triangles, which block sight, and room cells, boxes of open
/// space whose faces split the partition without blocking anything; built in code or parsed from the
/// text form that docs/model_format.md describes. Parsing checks numbers, counts and extents and
/// answers the first fault with its line; triangles without area are refused there.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "util/math/vec.h"

struct PvsSourceRoom {
    v3d_CUtilVec3<double> centre;
    v3d_CUtilVec3<double> halfExtents;
};

struct PvsSource {
    std::vector<std::array<v3d_CUtilVec3<double>, 3>> walls;
    std::vector<PvsSourceRoom> rooms;
};

struct PvsSourceParse {
    PvsSource source;
    /// Empty on success, else "line N: why".
    std::string error;
};

PvsSourceParse PvsSource_Parse(std::string_view text);
