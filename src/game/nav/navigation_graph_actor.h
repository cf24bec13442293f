/// The navigation graph of a location ("mod_engobj_zantor.navigationgraphactor") and the walking
/// code's questions about it: which polygon is under a point, the path between two polygons, whether a
/// straight line is free, whether a body fits along a move, and (on its graph) which polygons a moving
/// obstacle blocks.
///
///     type "mod_engobj_zantor.navigationgraphactor"
///     param { name "navgraph" filename "courtyard.nav" state "state" }
///
/// The graph file is read once, in `InitActor`, from "art/locations/pathfinder/" followed by the file
/// name (format in docs/nav_graph_format.md); a missing file is reported and a damaged one reported by
/// the reader, and either leaves the graph empty, so that every query finds nothing. The engine state
/// comes from the "state" actor's "get_stateobj" and is watched: once it is gone the line and sweep
/// tests answer as without a state. No per-frame step and no commands of its own.
///
/// `PathFinderMakeGraph` ("mod_engobj_zantor.pathfindermakegraph") reads its name and state and holds an
/// empty graph; it builds nothing.
#pragma once

#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "game/nav/nav_graph.h"
#include "game/nav/path_finder.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

namespace nav {

class NavigationGraphActor final : public v3d_CFrmActor {
public:
    /// Where graph files live in the resources.
    static constexpr const char* kFolder = "art/locations/pathfinder/";
    /// The most nodes a path search expands.
    static constexpr int kNodeLimit = 10000;

    NavigationGraphActor();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    /// Reads the configured graph file; nothing for an empty file name.
    void LoadNavigationGraph();

    /// The path between two nodes of the graph, or null when the goal is not reached within the limit.
    v3d_CUtilPtr<Path> FindPath(NavGraphNode& start, NavGraphNode& goal);
    /// -1.0 without a scope or a state or for a point that is not finite; 1.0 when the collision segment
    /// from a to b, both raised by 1.0, is free; else the distance from the raised a to the first hit.
    float LineOfSight(const NavVec3f& a, const NavVec3f& b);
    /// Whether a body of half width w and half depth d fits along the move from a to b: an ellipsoid
    /// of those half axes (and the larger of them upwards), starting w along the move and 0.5 up, swept
    /// over the move less 2 w through the scene's instances of kind bit 2 clear, the instances at the
    /// two positions left out. False without a scope or a state; a move of length 0 is free.
    bool SweepTest(const NavVec3f& a, const NavVec3f& b, float w, float d, int walkerPos, int aimPos);

    DynamicNavGraph& GetGraph() noexcept { return *m_graph; }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdmin* m_scope = nullptr;
    v3d_CUtilStr m_fileName;
    v3d_CUtilStr m_fileInfo;
    v3d_CUtilEye<v3d_CEngState> m_state;
    v3d_CUtilPtr<DynamicNavGraph> m_graph;
    v3d_CUtilPtr<PathFinder> m_finder;
};

class PathFinderMakeGraph final : public v3d_CFrmActor {
public:
    PathFinderMakeGraph();

    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

    const NavGraph& GetGraph() const noexcept { return *m_graph; }

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CFrmAdmin* m_scope = nullptr;
    v3d_CUtilEye<v3d_CEngState> m_state;
    v3d_CUtilPtr<NavGraph> m_graph;
};

}  // namespace nav
