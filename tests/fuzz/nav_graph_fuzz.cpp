// Navigation graph files: whatever loads stands up to the queries, to blocking and to a search.
#include "fuzz/fuzz_input.h"
#include "game/nav/nav_graph.h"
#include "game/nav/path_finder.h"
#include "nav_graph_writer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Graphs of the graph tool: two cells side by side, and a row of three with a step up and costs.
    FuzzWriteSeeds([](const auto& put) {
        const auto cell = [](int index, float x, float z, const char* links) {
            std::string s = "node " + std::to_string(index) + "\n";
            const float corners[4][2] = {{x, 0}, {x + 4, 0}, {x + 4, 4}, {x, 4}};
            for (const auto& c : corners)
                s += "v " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(z) + "\n";
            return s + links;
        };
        const std::string graphs[] = {
            cell(0, 0, 0, "link 1 auto\n") + cell(1, 4, 0, "link 0 auto\n"),
            cell(0, 0, 0, "link 1 40\n") + cell(1, 4, 0.25f, "link 0 40\nlink 2 auto\n") +
                cell(2, 8, 0.5f, "link 1 auto\n"),
        };
        int n = 0;
        for (const std::string& text : graphs) {
            const NavGraphSource source = NavGraphSource_Parse(text);
            std::vector<std::uint8_t> bytes;
            if (source.error.empty() && NavGraphWriter_Write(source, bytes).empty())
                put("graph_" + std::to_string(n++) + ".bin", bytes);
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    nav::DynamicNavGraph graph;
    nav::NavGraph_Read(FuzzBytes(data, size), graph, rec.Handler(), "graph.bin");
    // One node is enough: blocking changes what the walk would visit.
    const v3d_CUtilPtr<nav::PathFinder> finder = new nav::PathFinder;
    if (!graph.GetLoadedNodes().empty()) {
        const auto& [index, node] = *graph.GetLoadedNodes().begin();
        const nav::NavVec3f centre = nav::PolyCentre(node->polygon);
        (void)graph.FindNodeNear(centre);
        graph.BlockObstacle(centre, 0.7f);
        if (nav::NavGraphNode* start = graph.GetNodeRaw(index)) (void)finder->FindPath(graph, *start, *start, 100);
    }
    graph.Reset();
    return 0;
}
