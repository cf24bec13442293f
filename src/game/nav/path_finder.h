/// A* search over a navigation graph, from a start node to a goal node, in 16-bit costs.
///
/// Costs, estimates and their sums are unsigned 16-bit numbers and wrap at 65536; the estimate is ten
/// times the distance between polygon centres. Open nodes keep the place in the queue they were given
/// when opened (a cheaper way found later changes their cost and parent, not their order), equal keys
/// leave in the order they came, and closed nodes are never opened again. A search that expands more
/// nodes than its limit fails.
///
/// Search nodes come from a pool and go back to it after each search, and the queue and the per-index
/// tables keep their storage; a path given back by its last holder keeps its storage for the finder's
/// next path, so a warm search whose earlier path is gone allocates nothing. One search at a time;
/// main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/nav/nav_graph.h"
#include "util/base/ptr.h"

namespace nav {

class PathSpare;

/// The nodes of a path, start first, goal last.
class Path : public v3d_CUtilPtrBase {
public:
    std::vector<v3d_CUtilPtr<NavGraphNode>> nodes;

    /// A path of a finder that still stands drops its nodes and waits there for the next search,
    /// when the finder has no spare path yet; any other is deleted.
    void Destroy() override;

private:
    friend class PathFinder;
    v3d_CUtilPtr<PathSpare> m_home;
};

/// Shared by a finder and its paths, so that a path outliving its finder finds no spare to go to.
class PathSpare : public v3d_CUtilPtrBase {
public:
    ~PathSpare() override { delete path; }

    /// A path with no holder and no nodes, or null.
    Path* path = nullptr;
    bool open = true;
};

struct PathFinderNode {
    PathFinderNode* parent = nullptr;
    std::uint16_t g = 0;
    std::uint16_t h = 0;
    NavGraphNode* graphNode = nullptr;
};

class PathFinder : public v3d_CUtilPtrBase {
public:
    PathFinder();
    ~PathFinder() override;
    PathFinder(const PathFinder&) = delete;
    PathFinder& operator=(const PathFinder&) = delete;

    /// The path from start to goal, or null when the goal is not reached within the limit of expanded
    /// nodes. Start and goal are nodes of the graph.
    v3d_CUtilPtr<Path> FindPath(const NavGraph& graph, NavGraphNode& start, NavGraphNode& goal, int nodeLimit);

    /// Ten times the distance between the polygon centres, truncated, as a 16-bit number.
    static std::uint16_t Heuristic(const NavGraphNode& node, const NavVec3f& goalCentre);

    /// Nodes the last search expanded; search nodes ever made.
    int GetLastExpansions() const noexcept { return m_lastExpansions; }
    int GetNodesMade() const noexcept { return m_nodesMade; }

private:
    enum class Where : std::uint8_t { None, Open, Closed };
    struct QueueEntry {
        std::uint16_t key;
        std::uint32_t order;
        PathFinderNode* node;
    };

    PathFinderNode* Take();
    void Open(PathFinderNode* node);
    PathFinderNode* PopFirst();
    void ReturnAll();
    v3d_CUtilPtr<Path> BuildPath(PathFinderNode* goal);
    v3d_CUtilPtr<Path> TakePath();

    std::vector<PathFinderNode*> m_pool;
    std::vector<PathFinderNode*> m_inUse;
    /// Per graph index: the search node standing for it and whether it is open or closed.
    std::vector<PathFinderNode*> m_nodeAt;
    std::vector<Where> m_where;
    std::vector<QueueEntry> m_queue;
    std::uint32_t m_order = 0;
    NavLinkSet m_links;
    v3d_CUtilPtr<PathSpare> m_spare;
    int m_lastExpansions = 0;
    int m_nodesMade = 0;
};

}  // namespace nav
