// Graphs for the navigation tests, written in the graph tool's text form, turned into graph files by
// its writer and read back by the game's reader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/nav/nav_graph.h"
#include "nav_graph_writer.h"
#include "util/stream/msg_recorder.h"

namespace {

inline std::vector<std::uint8_t> GraphFile(const std::string& text) {
    const NavGraphSource source = NavGraphSource_Parse(text);
    EXPECT_EQ(source.error, "");
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(NavGraphWriter_Write(source, bytes), "");
    return bytes;
}

/// A 4 x 4 square cell with its lower left corner at (x, y), counter-clockwise, and auto links.
inline std::string Cell(int index, float x, float y, const std::vector<int>& links, float z = 0) {
    std::string s = "node " + std::to_string(index) + "\n";
    const float corners[4][2] = {{x, y}, {x + 4, y}, {x + 4, y + 4}, {x, y + 4}};
    for (const auto& c : corners) {
        s += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(z) + "\n";
    }
    for (const int l : links) s += "link " + std::to_string(l) + " auto\n";
    return s;
}

/// Reads the file into the graph; reports go to the recorder.
inline bool ReadGraph(const std::vector<std::uint8_t>& bytes, nav::NavGraph& graph, MsgRecorder& rec) {
    return nav::NavGraph_Read(bytes, graph, rec.Handler(), "test.nav");
}

}  // namespace
