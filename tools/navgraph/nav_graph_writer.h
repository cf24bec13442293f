/// The navigation-graph writer: the text form of a graph, parsed into nodes, and the binary graph file
/// that the game reads (docs/nav_graph_format.md).
///
/// Text form, one statement a line, `#` starting a comment:
///
///     node <index>            starts a node (0 to 65535)
///     v <x> <y> <z>           the next vertex of its polygon, counter-clockwise seen from above
///     link <index> <cost>     a link to a neighbour; the cost 0 to 65535, or "auto" for ten times the
///                             distance between the two polygons' centres
///
/// Or from the walkable floor of models in the model builder's text form (docs/model_format.md): every
/// triangle of a model's first frame whose face rises at most the given slope from +z becomes a node,
/// and two such triangles with an edge between the same two points are linked both ways at ten times the
/// distance between their centres.
///
/// Failure: every function answers an error text ("line N: why"), empty on success.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ModelSource;

struct NavGraphSourceLink {
    int neighbour = 0;
    /// -1 for "auto".
    int cost = 0;
};

struct NavGraphSourceNode {
    int index = 0;
    std::vector<std::array<float, 3>> vertices;
    std::vector<NavGraphSourceLink> links;
};

struct NavGraphSource {
    std::vector<NavGraphSourceNode> nodes;
    std::string error;
};

NavGraphSource NavGraphSource_Parse(std::string_view text);

/// The floor triangles of the models as nodes, numbered from 0 in model and triangle order; fails when
/// there are more than 65536 of them.
NavGraphSource NavGraphSource_FromFloor(std::span<const ModelSource> models, float maxSlopeDegrees);

/// The file's bytes; the costs "auto" are resolved first. Fails for more than 65535 nodes, more than
/// 255 vertices or links in one node, or an "auto" link to a node that is not there.
std::string NavGraphWriter_Write(const NavGraphSource& source, std::vector<std::uint8_t>& bytes);

/// Reads the text file and writes the graph file; with a slope, the text file is a model source whose
/// floor becomes the graph.
std::string NavGraphWriter_Convert(const std::string& inPath, const std::string& outPath,
                                   const float* floorSlope = nullptr);
