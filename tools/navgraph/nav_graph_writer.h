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
/// Failure: every function answers an error text ("line N: why"), empty on success.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

/// The file's bytes; the costs "auto" are resolved first. Fails for more than 65535 nodes, more than
/// 255 vertices or links in one node, or an "auto" link to a node that is not there.
std::string NavGraphWriter_Write(const NavGraphSource& source, std::vector<std::uint8_t>& bytes);

/// Reads the text file and writes the graph file.
std::string NavGraphWriter_Convert(const std::string& inPath, const std::string& outPath);
