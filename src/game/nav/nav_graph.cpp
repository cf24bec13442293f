/*
 * Turns a byte stream into a graph of convex floor polygons and cuts those polygons around round
 * obstacles without changing the loaded nodes. NavGraph_Read adds the nodes and then matches
 * shared edges, which the cutting code needs to link pieces with neighbours. DynamicNavGraph keeps
 * blocks, pieces and extra links in storage of its own, keyed by index, and its lookups lay these
 * over the loaded graph. Reset has to run after loading and before the first BlockObstacle,
 * because it alone moves the piece base up to the highest loaded index.
 */
#include "game/nav/nav_graph.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "util/base/msg.h"
#include "util/base/number_text.h"
#include "util/stream/byte_order.h"

namespace nav {

namespace {

constexpr v3d_UtilMsgDef kTruncated{"game/nav/nav_graph.truncated",
                                    "[0:]Navigation graph ends inside the record of node [1] at byte [2]; the graph "
                                    "stays empty."};
constexpr v3d_UtilMsgDef kFewVertices{"game/nav/nav_graph.few_vertices",
                                      "[0:]Navigation graph node [1] at byte [2] has [3] vertices; a polygon needs "
                                      "3. The node is skipped."};

constexpr v3d_UtilMsgDef kNotFinite{"game/nav/nav_graph.not_finite",
                                    "[0:]Navigation graph node [1] at byte [2] has a vertex that is not a finite "
                                    "point within a million metres of the origin. The node is skipped."};

/// The farthest a vertex may lie from the origin on any axis. Beyond it the polygon arithmetic of the
/// cuts around an obstacle overflows, so that every piece seems to touch the obstacle and is cut again
/// until the piece indices run out.
constexpr float kMaxCoordinate = 1e6f;

/// Vertices closer than this are one vertex to the shared-edge search.
constexpr float kSameVertex = 0.001f;
/// The deepest level of cutting around an obstacle.
constexpr int kMaxDepth = 10;

// Gives the sort key of NavLinkSet: 0xFFFF becomes -1 and comes before 0. Add and both searches
// must use the same key, or the binary search misses entries.
std::int16_t Signed(NavIndex index) {
    return static_cast<std::int16_t>(index);
}

float SegmentDistance(const NavVec3f& p0, const NavVec3f& p1, const NavVec3f& q0, const NavVec3f& q1) {
    return SegmentSegmentClosest(p0, p1, q0, q1).GetLength();
}

NavVec3f Mid(const NavVec3f& a, const NavVec3f& b) {
    return (a + b) * 0.5f;
}

/// Reads the file front to back; every read checks that its bytes are there.
class GraphReader {
public:
    // The reader borrows the bytes, so they must outlive it.
    explicit GraphReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    // A failed read leaves the position where it was, so GetPos then names the start of the value
    // that did not fit. U16 and F32 do the same.
    bool U8(std::uint8_t& out) {
        if (m_at + 1 > m_bytes.size()) return false;
        out = m_bytes[m_at++];
        return true;
    }
    bool U16(std::uint16_t& out) {
        if (m_at + 2 > m_bytes.size()) return false;
        out = v3d_UtilDecodeU16LE(&m_bytes[m_at]);
        m_at += 2;
        return true;
    }
    bool F32(float& out) {
        if (m_at + 4 > m_bytes.size()) return false;
        out = std::bit_cast<float>(v3d_UtilDecodeU32LE(&m_bytes[m_at]));
        m_at += 4;
        return true;
    }
    std::size_t GetPos() const noexcept { return m_at; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

/// Inside the polygon in (x, y) and less than 1.0 above or below its centre: storeys stay apart.
bool StandsOn(const NavGraphNode& node, const NavVec3f& p) {
    // The exact comparison works because PolyPlaneDistance returns a literal 0 for a point inside.
    // With the centre at z = 3, a point at 3.9 passes and one at 4.0 does not.
    return PolyPlaneDistance(node.polygon, p) == 0.0f && std::fabs(PolyCentre(node.polygon).z - p.z) < 1.0f;
}

}  // namespace

NavVec3f PolyCentre(const Poly& poly) {
    NavVec3f sum;
    for (const NavVec3f& v : poly) sum += v;
    return poly.empty() ? sum : sum * (1.0f / static_cast<float>(poly.size()));
}

// The sum ignores z, so a sloping polygon counts with its footprint. A square of side 2 with a
// corner at the origin sums to 8 and gives 4.
float PolyArea(const Poly& poly) {
    float sum = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const NavVec3f& a = poly[i];
        const NavVec3f& b = poly[(i + 1) % poly.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) * 0.5f;
}

int PolyVertexNear(const Poly& poly, const NavVec3f& point) {
    int found = -1;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        if ((poly[i] - point).GetLength() < 0.01f) found = static_cast<int>(i);
    }
    return found;
}

// A point inside gives 0 at any height, while for a point outside the height adds to the distance.
// The result never exceeds 100000, and an empty polygon gives 0.
float PolyPlaneDistance(const Poly& poly, const NavVec3f& p) {
    bool outside = false;
    float best = 100000.0f;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const NavVec3f& a = poly[i];
        const NavVec3f& b = poly[(i + 1) % poly.size()];
        // Negative means right of the edge, which is outside for counter-clockwise vertices. For
        // the edge (0,0) to (2,0), the point (1,-1) gives -2 and (1,1) gives 2. Clockwise vertices
        // would turn inside and outside around.
        if ((p.y - b.y) * (b.x - a.x) - (b.y - a.y) * (p.x - b.x) < 0) {
            outside = true;
            best = std::min(best, SegmentDistance(a, b, p, p + NavVec3f{0, 0, 0.01f}));
        }
    }
    return outside ? best : 0.0f;
}

// Inserts at the sorted place, so the first link to a neighbour wins over later ones. An insertion
// can move the links, which makes pointers from Find stale.
bool NavLinkSet::Add(const NavLink& link) {
    const auto at = std::lower_bound(m_links.begin(), m_links.end(), link, [](const NavLink& a, const NavLink& b) {
        return Signed(a.neighbour) < Signed(b.neighbour);
    });
    if (at != m_links.end() && at->neighbour == link.neighbour) return false;
    m_links.insert(at, link);
    return true;
}

const NavLink* NavLinkSet::Find(NavIndex neighbour) const {
    const auto at = std::lower_bound(m_links.begin(), m_links.end(), neighbour,
                                     [](const NavLink& a, NavIndex n) { return Signed(a.neighbour) < Signed(n); });
    return at != m_links.end() && at->neighbour == neighbour ? &*at : nullptr;
}

// The cast is legal because this set is not const. Callers may change cost and edge through the
// pointer, but changing the neighbour would break the sort order.
NavLink* NavLinkSet::Find(NavIndex neighbour) {
    return const_cast<NavLink*>(std::as_const(*this).Find(neighbour));
}

NavGraphNode* NavGraph::GetNode(NavIndex index) const {
    const auto it = m_nodes.find(index);
    return it != m_nodes.end() ? it->second.Get() : nullptr;
}

NavGraphNode* NavGraph::FindNodeAt(const NavVec3f& p) const {
    for (const auto& [index, node] : m_nodes) {
        if (StandsOn(*node, p)) return node.Get();
    }
    return nullptr;
}

// The qualified GetNode reads the loaded node even when called on a derived graph. The set passed
// as out must not be the node's own links, since it is emptied first.
void NavGraph::GetLinks(NavIndex index, NavLinkSet& out) const {
    out.Clear();
    if (const NavGraphNode* node = NavGraph::GetNode(index)) {
        for (const NavLink& link : node->links) out.Add(link);
    }
}

// FindNodeAt is virtual, so on a dynamic graph the probes also find pieces and pass over blocked
// nodes.
NavGraphNode* NavGraph::FindNodeNear(const NavVec3f& p) const {
    static constexpr NavVec3f kProbes[] = {{0, 0, 0},    {0.1f, 0, 0},  {-0.1f, 0, 0}, {0, 0.1f, 0}, {0, -0.1f, 0},
                                           {0.3f, 0, 0}, {-0.3f, 0, 0}, {0, 0.3f, 0},  {0, -0.3f, 0}};
    for (const NavVec3f& probe : kProbes) {
        if (NavGraphNode* node = FindNodeAt(p + probe)) return node;
    }
    return nullptr;
}

void NavGraph::AddNode(v3d_CUtilPtr<NavGraphNode> node) {
    // The index is read before the move empties the pointer.
    const NavIndex index = node->index;
    m_nodes[index] = std::move(node);
    m_highest = std::max(m_highest, index);
}

void NavGraph::ComputeSharedEdges() {
    for (auto& [index, node] : m_nodes) {
        const Poly& n = node->polygon;
        for (NavLink& link : node->links) {
            const NavGraphNode* neighbour = NavGraph::GetNode(link.neighbour);
            if (neighbour == nullptr) continue;
            const Poly& m = neighbour->polygon;
            for (std::size_t i = 0; i < n.size(); ++i) {
                const NavVec3f& ni = n[i];
                const NavVec3f& next = n[(i + 1) % n.size()];
                for (std::size_t j = 0; j < m.size(); ++j) {
                    const NavVec3f& mj = m[j];
                    const NavVec3f& before = m[j == 0 ? m.size() - 1 : j - 1];
                    // Both polygons run counter-clockwise, so a shared edge runs in opposite
                    // directions in them: vertex i meets vertex j, and i + 1 meets j - 1. For unit
                    // squares side by side, edge (1,0) to (1,1) of the left one is edge (1,1) to
                    // (1,0) of the right one. Edges that merely overlap do not match, and their
                    // link keeps kNavNoEdge.
                    if ((ni - mj).GetLength() < kSameVertex && (next - before).GetLength() < kSameVertex) {
                        link.sharedEdge = static_cast<std::uint16_t>(i);
                    }
                }
            }
        }
    }
}

void NavGraph::Clear() {
    m_nodes.clear();
    m_highest = 0;
}

/// Walks one index's chain of links.
class DynamicNavGraph::LinkChain {
public:
    // Holds a position rather than an element address, so it survives growth of the link vector; a
    // reference obtained from it does not.
    class Iterator {
    public:
        Iterator(const std::vector<ChainedLink>& links, int at) : m_links(&links), m_at(at) {}
        const NavLink& operator*() const { return (*m_links)[std::size_t(m_at)].link; }
        Iterator& operator++() {
            m_at = (*m_links)[std::size_t(m_at)].next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_at != other.m_at; }

    private:
        const std::vector<ChainedLink>* m_links;
        int m_at;
    };

    LinkChain(const std::vector<ChainedLink>& links, int first) : m_links(links), m_first(first) {}
    Iterator begin() const { return {m_links, m_first}; }
    Iterator end() const { return {m_links, -1}; }

private:
    const std::vector<ChainedLink>& m_links;
    int m_first;
};

// An index beyond m_at was never touched by a cut and gets an empty chain, because -1 is also the
// end position.
DynamicNavGraph::LinkChain DynamicNavGraph::DynamicLinks(NavIndex index) const {
    return {m_links, index < m_at.size() ? m_at[index].firstLink : -1};
}

NavGraphNode* DynamicNavGraph::GetNode(NavIndex index) const {
    if (IsBlocked(index)) return nullptr;
    return GetNodeRaw(index);
}

// With a base of 40, index 41 is slot 0. The upper bound hides pieces that are kept from earlier
// cuts but not in use now.
NavGraphNode* DynamicNavGraph::PieceAt(NavIndex index) const {
    if (index <= m_pieceBase || index > m_nextDynamic) return nullptr;
    return m_pieces[std::size_t(index - m_pieceBase - 1)].Get();
}

// NewPiece touches each index it hands out, so m_at covers every piece here. A dropped piece falls
// through to the loaded nodes, which have nothing above the piece base once Reset has followed
// loading.
NavGraphNode* DynamicNavGraph::GetNodeRaw(NavIndex index) const {
    if (NavGraphNode* piece = PieceAt(index); piece != nullptr && !m_at[index].dropped) return piece;
    return NavGraph::GetNode(index);
}

NavGraphNode* DynamicNavGraph::FindNodeAt(const NavVec3f& p) const {
    NavGraphNode* loaded = NavGraph::FindNodeAt(p);
    if (loaded != nullptr && !IsBlocked(loaded->index)) return loaded;
    for (int index = m_pieceBase + 1; index <= m_nextDynamic; ++index) {
        const IndexState& at = m_at[std::size_t(index)];
        NavGraphNode* piece = m_pieces[std::size_t(index - m_pieceBase - 1)].Get();
        if (!at.dropped && !at.blocked && StandsOn(*piece, p)) return piece;
    }
    return nullptr;
}

// The node's own links go in first and so win over dynamic ones to the same neighbour. Leaving out
// blocked neighbours here is what lets a cut drop a node without searching other chains for links
// to it.
void DynamicNavGraph::GetLinks(NavIndex index, NavLinkSet& out) const {
    out.Clear();
    const NavGraphNode* node = GetNode(index);
    if (node == nullptr) return;
    for (const NavLink& link : node->links) {
        if (!IsBlocked(link.neighbour)) out.Add(link);
    }
    for (const NavLink& link : DynamicLinks(index)) {
        if (!IsBlocked(link.neighbour)) out.Add(link);
    }
}

void DynamicNavGraph::Clear() {
    // The base goes first, as it zeroes the highest index that Reset then copies into the piece
    // base.
    NavGraph::Clear();
    Reset();
}

bool DynamicNavGraph::GetLinkBetween(NavIndex from, NavIndex to, NavLink& out) const {
    if (IsBlocked(from) || IsBlocked(to)) return false;
    const NavGraphNode* node = GetNodeRaw(from);
    if (node == nullptr) return false;
    if (const NavLink* own = node->links.Find(to)) {
        out = *own;
        return true;
    }
    for (const NavLink& link : DynamicLinks(from)) {
        if (link.neighbour == to) {
            out = link;
            return true;
        }
    }
    return false;
}

// Puts back just the touched indices, so the cost follows the size of the cuts and not of the
// graph. An index changed without going through Touch would keep its state past the reset.
void DynamicNavGraph::Reset() {
    for (const NavIndex index : m_touched) {
        IndexState& at = m_at[index];
        at.blocked = at.dropped = at.listed = false;
        at.firstLink = at.lastLink = -1;
    }
    m_touched.clear();
    m_links.clear();
    m_nextDynamic = m_highest;
    m_pieceBase = m_highest;
    m_livePieces = 0;
}

// The reference returned holds until the next Touch, which may resize m_at.
DynamicNavGraph::IndexState& DynamicNavGraph::Touch(NavIndex index) {
    if (index >= m_at.size()) m_at.resize(std::size_t(index) + 1);
    IndexState& at = m_at[index];
    if (!at.listed) {
        at.listed = true;
        m_touched.push_back(index);
    }
    return at;
}

// The caller must make sure that the next index still fits 16 bits. The returned reference stays
// good while m_pieces grows, because the vector stores pointers.
NavGraphNode& DynamicNavGraph::NewPiece() {
    const auto index = static_cast<NavIndex>(++m_nextDynamic);
    const std::size_t slot = std::size_t(index - m_pieceBase - 1);
    if (slot == m_pieces.size()) m_pieces.emplace_back();
    v3d_CUtilPtr<NavGraphNode>& piece = m_pieces[slot];
    // A count of 1 means that m_pieces is the sole holder, so the node can be overwritten.
    // Otherwise the slot takes a new node and the other holder keeps the old contents.
    if (!piece || piece->GetRefCount() != 1) piece = new NavGraphNode;
    piece->index = index;
    piece->links.Clear();
    // Listed, so that a reset clears whatever the cut does to it.
    Touch(index).dropped = false;
    ++m_livePieces;
    return *piece;
}

void DynamicNavGraph::BlockObstacle(const NavVec3f& centre, float radius) {
    // The covered indices are collected before any cutting, since the cuts create new pieces that
    // these loops would otherwise pick up. Pieces of earlier obstacles are cut again like loaded
    // nodes.
    m_covered.clear();
    for (int index = m_pieceBase + 1; index <= m_nextDynamic; ++index) {
        const NavGraphNode* live = GetNode(static_cast<NavIndex>(index));
        if (!m_at[std::size_t(index)].dropped && live != nullptr && PolyPlaneDistance(live->polygon, centre) < radius)
            m_covered.push_back(static_cast<NavIndex>(index));
    }
    for (const auto& [index, node] : m_nodes) {
        const NavGraphNode* live = GetNode(index);
        if (live != nullptr && PolyPlaneDistance(live->polygon, centre) < radius) m_covered.push_back(index);
    }
    // Subdivide may have dropped the index already. Doing it again is harmless, as the live count
    // goes down just once per piece.
    for (const NavIndex index : m_covered) {
        Subdivide(index, centre, radius, 1);
        BlockAndDrop(index);
    }
}

// Cuts a polygon of m vertices into m quads, one per vertex, links them to the neighbours and to
// each other, and repeats on each quad until it is clear of the obstacle, small enough to block,
// or at the depth limit.
void DynamicNavGraph::Subdivide(NavIndex n, const NavVec3f& centre, float radius, int depth) {
    // The counted pointer keeps the polygon alive for the whole call, including the deeper cuts.
    const v3d_CUtilPtr<NavGraphNode> old = GetNode(n);
    if (!old) return;
    const Poly& poly = old->polygon;
    if (PolyPlaneDistance(poly, centre) > radius + 0.01f) return;
    // With a radius of 0.5 the limit is 1. A square of side 4 is cut into pieces of area 4, then
    // 1, then 0.25, and those of 0.25 near the obstacle are blocked. A piece blocked here is not
    // dropped, so it still counts as live. The first level skips this test, so a small polygon is
    // still cut once.
    if (depth > 1 && PolyArea(poly) < 4 * radius * radius) {
        Touch(n).blocked = true;
        return;
    }
    const std::size_t m = poly.size();
    // At 65532 a triangle still fits, ending at 65535, while a quad would need 65536 and the node
    // is blocked whole.
    if (m < 3 || m_nextDynamic + static_cast<int>(m) > 0xFFFF) {
        BlockAndDrop(n);
        return;
    }
    // The old links are read before the pieces change them; the deeper cuts below reuse the scratch
    // only once the pieces of this level are linked.
    GetLinks(n, m_oldLinks);
    const NavVec3f c = PolyCentre(poly);
    // The pieces of this level take consecutive indices after first.
    const int first = m_nextDynamic;
    for (std::size_t k = 0; k < m; ++k) {
        const std::size_t j = (k + 1) % m;
        const std::size_t before = (j + m - 1) % m;
        const std::size_t after = (j + 1) % m;
        NavGraphNode& piece = NewPiece();
        // The order keeps the quad counter-clockwise. For the square (0,0), (4,0), (4,4), (0,4),
        // the first piece is (2,0), (4,0), (4,2), (2,2).
        piece.polygon.assign({Mid(poly[before], poly[j]), poly[j], Mid(poly[j], poly[after]), c});
        // Edge 0 is half of the old edge before vertex j, edge 1 half of the edge after it.
        LinkPieceToNeighbours(piece, 0, static_cast<int>(before), m_oldLinks, n);
        LinkPieceToNeighbours(piece, 1, static_cast<int>(j), m_oldLinks, n);
    }
    for (std::size_t k = 0; k < m; ++k) {
        const auto here = static_cast<NavIndex>(first + 1 + static_cast<int>(k));
        const auto next = static_cast<NavIndex>(first + 1 + static_cast<int>((k + 1) % m));
        // Edge 2 runs from the midpoint after the vertex to the centre. The next piece has the
        // same line reversed as its edge 3, and the modulo closes the ring.
        AddDynamicLink(here, next, 2);
        AddDynamicLink(next, here, 3);
    }
    // Pieces made at the deepest level are left as they are, neither cut nor blocked.
    if (depth < kMaxDepth) {
        for (std::size_t k = 0; k < m; ++k)
            Subdivide(static_cast<NavIndex>(first + 1 + static_cast<int>(k)), centre, radius, depth + 1);
    }
    // This has to come after the linking: GetLinkBetween answers false for a blocked node, so
    // blocking earlier would leave the pieces without links to the neighbours.
    BlockAndDrop(n);
}

// Passes the old node's links across one of its edges on to the piece that took over half of that
// edge. The piece edge must be 0 or 1, as the end vertex is read without wrapping around.
void DynamicNavGraph::LinkPieceToNeighbours(const NavGraphNode& piece, int pieceEdge, int oldEdge,
                                            const NavLinkSet& oldLinks, NavIndex old) {
    const NavVec3f& s0 = piece.polygon[std::size_t(pieceEdge)];
    const NavVec3f& s1 = piece.polygon[std::size_t(pieceEdge) + 1];
    const NavVec3f d = s1 - s0;
    for (const NavLink& link : oldLinks) {
        if (link.sharedEdge != oldEdge) continue;
        NavLink back;
        // The link back tells which of the neighbour's edges is shared; without it nothing is
        // passed on.
        if (!GetLinkBetween(link.neighbour, old, back) || back.sharedEdge == kNavNoEdge) continue;
        const NavGraphNode* neighbour = GetNode(link.neighbour);
        if (neighbour == nullptr || back.sharedEdge >= neighbour->polygon.size()) continue;
        const Poly& t = neighbour->polygon;
        const NavVec3f& t0 = t[back.sharedEdge];
        const NavVec3f& t1 = t[(back.sharedEdge + 1u) % t.size()];
        const bool parallel = (t0 - t1).Cross(d).GetSquaredLength() < 0.01f;
        const bool onLine = PointLineOffset(t0, s0, s1).GetLength() < 0.01f;
        const float s = d.Dot(s0), e = d.Dot(s1), u = d.Dot(t0), v = d.Dot(t1);
        // Positions are dot products with d, so the 0.1 margin is scaled by the edge's length. For
        // a piece edge from x = 0 to 2, s is 0 and e is 4. A neighbour edge from 3 to 1 gives 6
        // and 2 and overlaps; one from 4 to 2 gives 8 and 4, touches at an end and gets no link.
        const bool overlaps = (u < e - 0.1f || v < e - 0.1f) && (u > s + 0.1f || v > s + 0.1f);
        if (!parallel || !onLine || !overlaps) continue;
        AddDynamicLink(piece.index, link.neighbour, static_cast<std::uint16_t>(pieceEdge));
        AddDynamicLink(link.neighbour, piece.index, back.sharedEdge);
    }
}

// The link goes into the chain of the index and not into the node, so a reset can take it back
// from a loaded node too. Duplicates are not checked here; GetLinks filters them.
void DynamicNavGraph::AddDynamicLink(NavIndex from, NavIndex to, std::uint16_t edge) {
    IndexState& at = Touch(from);
    const int added = static_cast<int>(m_links.size());
    m_links.push_back({NavLink{to, 1, edge}});
    if (at.lastLink < 0)
        at.firstLink = added;
    else
        m_links[std::size_t(at.lastLink)].next = added;
    at.lastLink = added;
}

// A loaded node is just blocked, while a piece is also marked dropped. Emptying the chain leaves
// its entries in m_links, and links from other nodes to this index stay but are filtered by the
// blocked flag.
void DynamicNavGraph::BlockAndDrop(NavIndex index) {
    IndexState& at = Touch(index);
    at.blocked = true;
    if (PieceAt(index) != nullptr && !at.dropped) {
        at.dropped = true;
        --m_livePieces;
    }
    at.firstLink = at.lastLink = -1;
}

// A record holds an index, a vertex count, 12 bytes per vertex, a link count and 4 bytes per link:
// a quad with four links takes 2 + 1 + 48 + 1 + 16 = 68 bytes.
bool NavGraph_Read(std::span<const std::uint8_t> bytes, NavGraph& graph, v3d_CUtilMsgHandler* handler,
                   const v3d_CUtilStr& info) {
    graph.Clear();
    GraphReader in(bytes);
    std::uint16_t count = 0;
    const auto truncated = [&](int node) {
        graph.Clear();
        v3d_UtilMsgError(handler, kTruncated, info, v3d_UtilIntToStr(node),
                         v3d_UtilInt64ToStr(std::int64_t(in.GetPos())));
        return false;
    };
    // Node -1 in the message means that the node count itself was cut off.
    if (!in.U16(count)) return truncated(-1);
    for (int n = 0; n < count; ++n) {
        const std::size_t at = in.GetPos();
        v3d_CUtilPtr<NavGraphNode> node = new NavGraphNode;
        std::uint8_t vertices = 0;
        if (!in.U16(node->index) || !in.U8(vertices)) return truncated(n);
        node->polygon.resize(vertices);
        for (NavVec3f& v : node->polygon) {
            if (!in.F32(v.x) || !in.F32(v.y) || !in.F32(v.z)) return truncated(n);
        }
        std::uint8_t links = 0;
        if (!in.U8(links)) return truncated(n);
        for (int l = 0; l < links; ++l) {
            NavLink link;
            if (!in.U16(link.neighbour) || !in.U16(link.cost)) return truncated(n);
            node->links.Add(link);
        }
        // Polygons are judged after their links are read, so that skipping one leaves the reader
        // at the start of the next record.
        if (vertices < 3) {
            v3d_UtilMsgError(handler, kFewVertices, info, v3d_UtilIntToStr(node->index),
                             v3d_UtilInt64ToStr(std::int64_t(at)), v3d_UtilIntToStr(vertices));
            continue;
        }
        bool finite = true;
        for (const NavVec3f& v : node->polygon)
            finite = finite && v.IsFinite() && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
                     std::fabs(v.z) <= kMaxCoordinate;
        if (!finite) {
            v3d_UtilMsgError(handler, kNotFinite, info, v3d_UtilIntToStr(node->index),
                             v3d_UtilInt64ToStr(std::int64_t(at)));
            continue;
        }
        graph.AddNode(std::move(node));
    }
    // This waits for the last node, because links may name nodes that come later in the file.
    // Links to skipped nodes stay without an edge.
    graph.ComputeSharedEdges();
    return true;
}

}  // namespace nav
