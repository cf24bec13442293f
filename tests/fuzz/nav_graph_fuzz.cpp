// Navigation graph files: whatever loads stands up to the queries, to blocking and to a search.
#include "fuzz/fuzz_input.h"
#include "game/nav/nav_graph.h"
#include "game/nav/path_finder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MsgRecorder rec;
    DynamicNavGraph graph;
    NavGraph_Read(FuzzBytes(data, size), graph, rec.Handler(), "graph.bin");
    // One node is enough: blocking changes what the walk would visit.
    const v3d_CUtilPtr<PathFinder> finder = new PathFinder;
    if (!graph.GetLoadedNodes().empty()) {
        const auto& [index, node] = *graph.GetLoadedNodes().begin();
        const NavVec3f centre = PolyCentre(node->polygon);
        (void)graph.FindNodeNear(centre);
        graph.BlockObstacle(centre, 0.7f);
        if (NavGraphNode* start = graph.GetNodeRaw(index)) (void)finder->FindPath(graph, *start, *start, 100);
    }
    graph.Reset();
    return 0;
}
