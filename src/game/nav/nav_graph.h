/// Navigation graphs: the walkable floor of a location cut into convex polygons, the polygons that
/// share an edge linked with a cost, and a dynamic layer that cuts polygons around moving obstacles
/// into smaller pieces so that the rest of each polygon stays walkable.
///
/// Coordinates are the world's; polygon tests work in the (x, y) plane, with z only telling storeys
/// apart. A polygon's vertices run counter-clockwise seen from above; edge i runs from vertex i to
/// vertex i + 1, the last back to vertex 0.
///
/// Graphs come from files (`NavGraph_Read`, format in docs/nav_graph_format.md); a damaged file is
/// reported with its position and leaves the graph empty. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "game/nav/segment_geometry.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CUtilMsgHandler;

namespace nav {

using NavIndex = std::uint16_t;
inline constexpr std::uint16_t kNavNoEdge = 0xFFFF;

/// A convex polygon, counter-clockwise from above.
using Poly = std::vector<NavVec3f>;

/// The average of the vertices.
NavVec3f PolyCentre(const Poly& poly);
/// Half the absolute shoelace sum over (x, y).
float PolyArea(const Poly& poly);
/// The highest vertex index whose distance to the point is below 0.01, else -1.
int PolyVertexNear(const Poly& poly, const NavVec3f& point);
/// 0 when the point lies inside in (x, y) (an edge counts as inside), else the smallest distance
/// from a short vertical segment at the point to an edge the point lies outside of.
float PolyPlaneDistance(const Poly& poly, const NavVec3f& point);

/// A link to a neighbour: its cost and the index of this node's edge that touches it.
struct NavLink {
    NavIndex neighbour = 0;
    std::uint16_t cost = 0;
    std::uint16_t sharedEdge = kNavNoEdge;
};

/// At most one link per neighbour, ordered by the neighbour's index read as a signed 16-bit number.
/// Keeps its capacity when cleared, so a set that is refilled stops allocating.
class NavLinkSet {
public:
    /// False (and no change) when the neighbour is linked already.
    bool Add(const NavLink& link);
    const NavLink* Find(NavIndex neighbour) const;
    NavLink* Find(NavIndex neighbour);
    void Clear() noexcept { m_links.clear(); }
    std::size_t Size() const noexcept { return m_links.size(); }
    bool Empty() const noexcept { return m_links.empty(); }
    auto begin() const noexcept { return m_links.begin(); }
    auto end() const noexcept { return m_links.end(); }
    auto begin() noexcept { return m_links.begin(); }
    auto end() noexcept { return m_links.end(); }

private:
    std::vector<NavLink> m_links;
};

class NavGraphNode : public v3d_CUtilPtrBase {
public:
    NavIndex index = 0;
    Poly polygon;
    NavLinkSet links;
};

/// The loaded graph: nodes by index.
class NavGraph : public v3d_CUtilPtrBase {
public:
    ~NavGraph() override = default;

    /// The node or null.
    virtual NavGraphNode* GetNode(NavIndex index) const;
    /// The first node in index order that holds the point in (x, y) and whose centre lies less than 1.0
    /// above or below it; null when none.
    virtual NavGraphNode* FindNodeAt(const NavVec3f& point) const;
    /// Replaces out with the node's links; empty for an index without a node.
    virtual void GetLinks(NavIndex index, NavLinkSet& out) const;
    bool HasNode(NavIndex index) const { return GetNode(index) != nullptr; }

    /// FindNodeAt at the point, then 0.1 and 0.3 to either side along x and y; the first hit.
    NavGraphNode* FindNodeNear(const NavVec3f& point) const;

    /// Adds a node, replacing one of the same index.
    void AddNode(v3d_CUtilPtr<NavGraphNode> node);
    /// Finds, for every link to an existing neighbour, this node's edge that the neighbour shares.
    void ComputeSharedEdges();
    virtual void Clear();
    NavIndex GetHighestIndex() const noexcept { return m_highest; }
    const std::map<NavIndex, v3d_CUtilPtr<NavGraphNode>>& GetLoadedNodes() const noexcept { return m_nodes; }

protected:
    std::map<NavIndex, v3d_CUtilPtr<NavGraphNode>> m_nodes;
    NavIndex m_highest = 0;
};

/// A graph whose nodes can be blocked and cut around obstacles at run time; `Reset` returns to the
/// loaded graph. Blocked nodes count as absent; pieces take indices above the highest loaded one.
///
/// A reset keeps the storage of the pieces, their links and the blocks: the next cut refills it, so
/// that cutting again and again round obstacles of the same kind stops allocating. A piece that
/// someone still holds (a path kept past the reset) is left to its holder and a new one is made in
/// its place.
class DynamicNavGraph final : public NavGraph {
public:
    NavGraphNode* GetNode(NavIndex index) const override;
    NavGraphNode* FindNodeAt(const NavVec3f& point) const override;
    void GetLinks(NavIndex index, NavLinkSet& out) const override;
    void Clear() override;

    /// The node, blocked or not.
    NavGraphNode* GetNodeRaw(NavIndex index) const;
    /// The link of from to to (its own, else a dynamic one); false when either is blocked, from is
    /// absent or there is none.
    bool GetLinkBetween(NavIndex from, NavIndex to, NavLink& out) const;
    bool IsBlocked(NavIndex index) const { return index < m_at.size() && m_at[index].blocked; }

    /// Drops every piece and block; new pieces count up from the highest loaded index.
    void Reset();
    /// Blocks what an obstacle of the radius at the centre covers, cutting the polygons it touches so
    /// that their free parts stay linked to their neighbours. When the 16-bit indices run out, a node
    /// is blocked whole instead of being cut.
    void BlockObstacle(const NavVec3f& centre, float radius);

    int GetNextDynamicIndex() const noexcept { return m_nextDynamic; }
    std::size_t GetDynamicNodeCount() const noexcept { return m_livePieces; }

private:
    /// What the cuts since the last reset have made of an index.
    struct IndexState {
        bool blocked = false;
        bool dropped = false;  ///< a piece taken back: absent
        bool listed = false;   ///< in m_touched
        /// The chain in m_links of the links from this index made by the cuts, in the order they were
        /// made (a link of the node's own to the same neighbour comes first); -1 ends it.
        int firstLink = -1;
        int lastLink = -1;
    };
    struct ChainedLink {
        NavLink link;
        int next = -1;
    };
    class LinkChain;

    /// The links from the index made by the cuts, in the order they were made.
    LinkChain DynamicLinks(NavIndex index) const;

    /// The piece of the index, dropped or not; null for an index that is no piece of this cut.
    NavGraphNode* PieceAt(NavIndex index) const;
    /// A piece with the next index, from the kept storage where nobody else holds it.
    NavGraphNode& NewPiece();
    IndexState& Touch(NavIndex index);
    void Subdivide(NavIndex n, const NavVec3f& centre, float radius, int depth);
    void LinkPieceToNeighbours(const NavGraphNode& piece, int pieceEdge, int oldEdge, const NavLinkSet& oldLinks,
                               NavIndex old);
    void AddDynamicLink(NavIndex from, NavIndex to, std::uint16_t edge);
    /// Blocks the index and drops its piece and the links stored for it.
    void BlockAndDrop(NavIndex index);

    int m_nextDynamic = 0;
    /// The next dynamic index at the last reset: piece i + 1 of the cut has index m_pieceBase + i + 1.
    int m_pieceBase = 0;
    std::size_t m_livePieces = 0;
    /// The pieces by index above m_pieceBase; those past m_nextDynamic wait for the next cut.
    std::vector<v3d_CUtilPtr<NavGraphNode>> m_pieces;
    /// By index, up to the highest one a cut has touched; m_touched lists those to put back on reset.
    std::vector<IndexState> m_at;
    std::vector<NavIndex> m_touched;
    /// The links the cuts made, chained by index; those of dropped indices stay until the reset.
    std::vector<ChainedLink> m_links;
    /// Scratch of BlockObstacle and Subdivide, kept for its storage.
    std::vector<NavIndex> m_covered;
    NavLinkSet m_oldLinks;
};

/// Reads a graph file into the graph, cleared first, and computes its shared edges. A file that ends
/// inside a record is reported (info is the file's name) and leaves the graph empty; polygons of fewer
/// than 3 vertices or with a vertex that is not finite, or lies more than a million metres from the
/// origin on an axis, are reported and skipped. Answers whether the file was read
/// whole.
bool NavGraph_Read(std::span<const std::uint8_t> bytes, NavGraph& graph, v3d_CUtilMsgHandler* handler,
                   const v3d_CUtilStr& info);

}  // namespace nav
