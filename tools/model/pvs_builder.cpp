/*
 * Splits space by the planes of walls and room faces into a binary tree of leaves, then works out
 * which leaves can be seen from each leaf. The stages run in a fixed order and share the Builder's
 * members: MakeBound sets the tolerances, MakeTree the nodes and leaves, MakePortals the openings
 * between leaves, and MakeMightSee a coarse limit for each opening. Sees then follows chains of
 * portals from one leaf at a time, narrowing the view at each step. Where tolerances or the step
 * budget come into it, the result leans towards seeing more. Write packs the tree and the
 * visibility into a Quilm chunk.
 */
#include "pvs_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "eng/model_pvs/pvs_read.h"
#include "util/quilm/load_store.h"
#include "util/stream/mem_stream.h"

namespace {

using Vec3d = v3d_CUtilVec3<double>;
using Poly = std::vector<Vec3d>;

/// Points p with n . p >= d are in front.
struct Plane {
    // Of unit length in the planes made here, so Dist is a true distance that can be compared with
    // the tolerances.
    Vec3d n;
    double d = 0;

    double Dist(const Vec3d& p) const { return n.Dot(p) - d; }
    Plane Flipped() const { return {-n, -d}; }
};

struct SourcePoly {
    Poly points;
    /// Walls block sight; room faces only split.
    bool blocks = false;
};

// A child that is zero or more is an index into m_nodes, and a negative one is a LeafCode. The
// parent links let NodePoly climb from a node to the root, with inParentsFront telling which side
// to keep on the way. The -1 in the children is only a placeholder until the tree is built.
struct Node {
    Plane plane;
    std::int32_t front = -1;
    std::int32_t back = -1;
    int parent = -1;
    bool inParentsFront = false;
    /// The walls lying in the plane, as pieces of the source triangles.
    std::vector<Poly> walls;
};

using Bits = std::vector<std::uint64_t>;

// A one-way opening, stored with the leaf it starts from. MakePortals makes two for each opening,
// one in each direction.
struct Portal {
    Poly poly;
    /// Its front side is the leaf it leads to.
    Plane plane;
    int to = 0;
    /// The leaves that a line through the portal may reach at all: those the portals in front of it
    /// connect to the leaf behind it.
    Bits mightSee;
};

// Leaf 70 is bit 6 of word 1: 70 >> 6 is 1 and 70 & 63 is 6.
bool Has(const Bits& bits, int i) {
    return (bits[std::size_t(i) >> 6] >> (i & 63)) & 1;
}
void Set(Bits& bits, int i) {
    bits[std::size_t(i) >> 6] |= std::uint64_t(1) << (i & 63);
}

// Limits the planes tried per node, as each is scored against all of the node's polygons.
constexpr int kCandidates = 64;
// The most Flow calls that do any work for one viewer leaf. Beyond it Sees falls back to plain
// connectivity.
constexpr long kFlowBudget = 200000;

// The top bit makes the code negative, which tells it from a node index: leaf 5 becomes
// 0x80000005, and LeafOf masks the bit off again.
std::int32_t LeafCode(int leaf) {
    return static_cast<std::int32_t>(0x80000000u + static_cast<std::uint32_t>(leaf));
}
int LeafOf(std::int32_t code) {
    return code & 0x7fffffff;
}

/// The part of the polygon with Dist >= -tol: a larger tol keeps more.
Poly Clip(const Poly& poly, const Plane& plane, double tol) {
    // Expects a convex polygon, which cutting by a plane keeps convex. Every caller takes an empty
    // result to mean that nothing is left.
    Poly out;
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3d& a = poly[i];
        const Vec3d& b = poly[(i + 1) % n];
        const double da = plane.Dist(a) + tol;
        const double db = plane.Dist(b) + tol;
        if (da >= 0) out.push_back(a);
        // The edge crosses the plane, so the crossing point is added: with da = 3 and db = -1 it
        // lies 3/4 of the way from a to b. The signs differ, so the divisor is not zero.
        if ((da >= 0) != (db >= 0)) out.push_back(a + (b - a) * (da / (da - db)));
    }
    if (out.size() < 3) out.clear();
    return out;
}

/// Newell's normal, robust for pieces whose first corners line up.
Plane PlaneOf(const Poly& poly) {
    Vec3d n;
    Vec3d centre;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec3d& a = poly[i];
        const Vec3d& b = poly[(i + 1) % poly.size()];
        n += Vec3d{(a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y)};
        centre += a;
    }
    n = n.GetNormalized();
    centre = centre * (1.0 / double(poly.size()));
    // The offset goes through the mean of the corners, which spreads rounding over all of them
    // instead of trusting one.
    return {n, n.Dot(centre)};
}

double AreaOf(const Poly& poly) {
    Vec3d twice;
    // A fan around corner 0. Writing i + 2 < size() keeps the unsigned arithmetic from wrapping,
    // so an empty polygon has area 0.
    for (std::size_t i = 0; i + 2 < poly.size(); ++i) twice += (poly[i + 1] - poly[0]).Cross(poly[i + 2] - poly[0]);
    return twice.GetLength() * 0.5;
}

Vec3d CentreOf(const Poly& poly) {
    Vec3d c;
    for (const Vec3d& p : poly) c += p;
    return c * (1.0 / double(poly.size()));
}

// Holds the state of one build. Leaves are plain numbers that index m_outside and m_portals, and
// nodes are indices into m_nodes.
class Builder {
public:
    explicit Builder(const PvsSource& source) : m_source(source) {}

    PvsBuild Run() {
        PvsBuild build;
        if (m_source.walls.empty() && m_source.rooms.empty()) {
            build.error = "no walls and no rooms";
            return build;
        }
        MakeBound();
        MakeTree();
        MakePortals();
        MakeMightSee();
        // sees[a][b] tells whether leaf b may be seen from leaf a.
        build.sees.resize(m_outside.size());
        for (std::size_t leaf = 0; leaf < m_outside.size(); ++leaf) build.sees[leaf] = Sees(int(leaf));
        build.nodeCount = int(m_nodes.size());
        build.leafCount = int(m_outside.size());
        build.chunk = Write(build.sees);
        return build;
    }

private:
    void MakeBound() {
        // Starts inside out, so the first point added sets both ends.
        Vec3d lo{1e300, 1e300, 1e300};
        Vec3d hi = -lo;
        const auto add = [&](const Vec3d& p) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        };
        for (const auto& tri : m_source.walls) {
            for (const Vec3d& p : tri) add(p);
        }
        for (const PvsSourceRoom& room : m_source.rooms) {
            add(room.centre - room.halfExtents);
            add(room.centre + room.halfExtents);
        }
        m_centre = (lo + hi) * 0.5;
        m_half = (hi - lo) * 0.5;
        const double largest = std::max({m_half.x, m_half.y, m_half.z});
        // Everything lies strictly inside the six outer planes, so no wall or room face meets them.
        const double margin = 0.02 * largest + 1e-3;
        m_half += Vec3d{margin, margin, margin};
        // Taken after the margin has been added, so it is above zero even for a scene of a single
        // point, and so are the tolerances. At scale 100, m_eps is 1e-5, m_tol is 1e-3 and
        // m_minArea, which grows with the square, is 1e-8.
        m_scale = std::max({m_half.x, m_half.y, m_half.z});
        m_eps = 1e-7 * m_scale;
        m_tol = 1e-5 * m_scale;
        m_minArea = 1e-12 * m_scale * m_scale;
    }

    void MakeTree() {
        // The six outer planes first: each keeps the inside in front and has a leaf of its own behind.
        for (int a = 0; a < 3; ++a) {
            for (const double s : {-1.0, 1.0}) {
                Vec3d n;
                (a == 0 ? n.x : a == 1 ? n.y : n.z) = s;
                // With s = -1 this is the upper face and the normal points down the axis, into the
                // bound. For centre 0 and half extent 10 the plane has n.x = -1 and d = -10, so x
                // = 4 lies at distance -4 + 10 = 6, in front.
                const double faceAt = m_centre[a] - s * m_half[a];
                const int index = int(m_nodes.size());
                m_nodes.emplace_back().plane = {n, s * faceAt};
                m_nodes[index].back = LeafCode(NewLeaf(true));
                // The six nodes form a chain through their front children, so a point reaches the
                // inner tree only when it is in front of all six.
                if (index > 0) {
                    m_nodes[index].parent = index - 1;
                    m_nodes[index].inParentsFront = true;
                    m_nodes[index - 1].front = index;
                }
            }
        }
        std::vector<SourcePoly> polys;
        for (const auto& tri : m_source.walls) polys.push_back({{tri[0], tri[1], tri[2]}, true});
        for (const PvsSourceRoom& room : m_source.rooms) AddRoomFaces(room, polys);
        // Node 5 is the last outer plane, and its front child is the tree of the inside.
        const std::int32_t inside = Build(std::move(polys), 5, true);
        m_nodes[5].front = inside;
    }

    static void AddRoomFaces(const PvsSourceRoom& room, std::vector<SourcePoly>& polys) {
        const Vec3d& c = room.centre;
        const Vec3d& h = room.halfExtents;
        for (int a = 0; a < 3; ++a) {
            // The other two axes: for a = 1 they are 2 and 0. The corner table walks round the
            // face, so its points form a proper outline. Which way the face is turned does not
            // matter, as it only gives a splitting plane.
            const int b = (a + 1) % 3;
            const int e = (a + 2) % 3;
            for (const double s : {-1.0, 1.0}) {
                Poly face;
                constexpr double kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const auto& corner : kCorners) {
                    double p[3];
                    p[a] = c[a] + s * h[a];
                    p[b] = c[b] + corner[0] * h[b];
                    p[e] = c[e] + corner[1] * h[e];
                    face.push_back({p[0], p[1], p[2]});
                }
                polys.push_back({face, false});
            }
        }
    }

    int NewLeaf(bool outside) {
        m_outside.push_back(outside);
        return int(m_outside.size()) - 1;
    }

    /// Counts of corners in front, behind.
    void Classify(const Poly& poly, const Plane& plane, int& front, int& back) const {
        // A corner within m_eps of the plane counts for neither side. Both counts zero means the
        // polygon lies in the plane, and both above zero means it must be cut.
        front = back = 0;
        for (const Vec3d& p : poly) {
            const double d = plane.Dist(p);
            front += d > m_eps ? 1 : 0;
            back += d < -m_eps ? 1 : 0;
        }
    }

    // Returns what the parent stores as its child: a node index, or a leaf code once no polygon is
    // left to split by. The chosen polygon lies in the plane it gives, so it is used up at this
    // node and not handed down.
    std::int32_t Build(std::vector<SourcePoly> polys, int parent, bool inFront) {
        if (polys.empty()) return LeafCode(NewLeaf(false));
        // The plane that splits fewest and balances best, among the first candidates; walls before
        // room faces on a tie, as they are listed first.
        std::size_t best = 0;
        long bestScore = -1;
        for (std::size_t i = 0; i < polys.size() && i < std::size_t(kCandidates); ++i) {
            const Plane plane = PlaneOf(polys[i].points);
            long splits = 0;
            long front = 0;
            long back = 0;
            for (const SourcePoly& other : polys) {
                int f = 0;
                int b = 0;
                Classify(other.points, plane, f, b);
                splits += f > 0 && b > 0 ? 1 : 0;
                front += f > 0 && b == 0 ? 1 : 0;
                back += b > 0 && f == 0 ? 1 : 0;
            }
            // A split costs as much as an imbalance of four: 1 split with 5 in front and 2 behind
            // scores 4 + 3 = 7, and beats no split with 9 against 1, which scores 8.
            const long score = 4 * splits + std::labs(front - back);
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                best = i;
            }
        }
        const Plane plane = PlaneOf(polys[best].points);
        // The node is reached by index from here on, because the recursive calls append to m_nodes
        // and may move its storage.
        const int index = int(m_nodes.size());
        m_nodes.emplace_back().plane = plane;
        m_nodes[index].parent = parent;
        m_nodes[index].inParentsFront = inFront;
        std::vector<SourcePoly> fronts;
        std::vector<SourcePoly> backs;
        for (SourcePoly& p : polys) {
            int f = 0;
            int b = 0;
            Classify(p.points, plane, f, b);
            if (f == 0 && b == 0) {
                // Walls in the plane stay with the node, where Uncovered later cuts them out of
                // its portals. A room face has done its work by giving the plane and is dropped.
                if (p.blocks) m_nodes[index].walls.push_back(std::move(p.points));
            } else if (b == 0) {
                fronts.push_back(std::move(p));
            } else if (f == 0) {
                backs.push_back(std::move(p));
            } else {
                // Both cuts use tolerance 0, so the two halves meet on the plane with neither gap
                // nor overlap by design. The flag goes with them, so a piece of a wall is still a
                // wall.
                Poly fp = Clip(p.points, plane, 0);
                Poly bp = Clip(p.points, plane.Flipped(), 0);
                if (!fp.empty()) fronts.push_back({std::move(fp), p.blocks});
                if (!bp.empty()) backs.push_back({std::move(bp), p.blocks});
            }
        }
        const std::int32_t front = Build(std::move(fronts), index, true);
        m_nodes[index].front = front;
        const std::int32_t back = Build(std::move(backs), index, false);
        m_nodes[index].back = back;
        return index;
    }

    /// A square on the node's plane, larger than the bound, cut down to the node's region.
    Poly NodePoly(int index) const {
        const Plane& plane = m_nodes[index].plane;
        const Vec3d n = plane.n;
        // Picks an axis well away from n, so the cross product is not close to zero. If |n.x| is
        // at least 0.6, |n.y| is at most 0.8.
        const Vec3d helper = std::fabs(n.x) < 0.6 ? Vec3d{1, 0, 0} : Vec3d{0, 1, 0};
        const Vec3d u = n.Cross(helper).GetNormalized();
        const Vec3d v = n.Cross(u);
        // o is the plane's point nearest the origin, and no point of the bound is farther from the
        // origin than the two lengths together. A half side of four times that covers the bound's
        // whole cross-section.
        const double r = 4 * (m_half.GetLength() + m_centre.GetLength()) + 1;
        const Vec3d o = n * plane.d;
        Poly poly{o - u * r - v * r, o + u * r - v * r, o + u * r + v * r, o - u * r + v * r};
        // Each ancestor keeps the side this node was built on. Node 0 has no parent, so its square
        // stays uncut.
        for (int at = index; m_nodes[at].parent >= 0 && !poly.empty(); at = m_nodes[at].parent) {
            const Node& parent = m_nodes[m_nodes[at].parent];
            poly = Clip(poly, m_nodes[at].inParentsFront ? parent.plane : parent.plane.Flipped(), 0);
        }
        return poly;
    }

    /// The pieces of the polygon in each leaf below the child; a piece lying in a plane goes both ways.
    void Distribute(std::int32_t child, const Poly& poly, std::vector<std::pair<Poly, int>>& out) const {
        // Reaching a leaf ends the descent, and the piece is recorded with that leaf's number.
        if (child < 0) {
            out.emplace_back(poly, LeafOf(child));
            return;
        }
        const Node& node = m_nodes[std::size_t(child)];
        int f = 0;
        int b = 0;
        Classify(poly, node.plane, f, b);
        if (b == 0) Distribute(node.front, poly, out);
        if (f == 0) Distribute(node.back, poly, out);
        if (f > 0 && b > 0) {
            const Poly fp = Clip(poly, node.plane, 0);
            const Poly bp = Clip(poly, node.plane.Flipped(), 0);
            if (!fp.empty()) Distribute(node.front, fp, out);
            if (!bp.empty()) Distribute(node.back, bp, out);
        }
    }

    /// What of the polygon no wall covers. Walls are cut out exactly, so that two walls meeting at an edge
    /// leave no gap; what rounding leaves of a seam has no area and is dropped.
    std::vector<Poly> Uncovered(const Poly& poly, const Node& node) const {
        // Each wall is applied to what the walls before it left over, so overlapping walls do no
        // harm.
        std::vector<Poly> pieces{poly};
        for (const Poly& wall : node.walls) {
            const Vec3d centre = CentreOf(wall);
            std::vector<Poly> next;
            for (const Poly& piece : pieces) {
                Poly rest = piece;
                for (std::size_t i = 0; i < wall.size() && !rest.empty(); ++i) {
                    const Vec3d& a = wall[i];
                    const Vec3d& b = wall[(i + 1) % wall.size()];
                    // Points along the plane and square to the edge. Its sign depends on which way
                    // round the wall runs, so it is turned below to face away from the wall's
                    // centre.
                    Vec3d out = (b - a).Cross(node.plane.n);
                    // An edge of no length has no direction to cut by.
                    if (out.GetSquaredLength() == 0) continue;
                    out = out.GetNormalized();
                    if (out.Dot(centre - a) > 0) out = -out;
                    const Plane edge{out, out.Dot(a)};
                    // What lies beyond this edge is clear of the wall and is kept. The rest goes
                    // on to the next edge, and what remains after the last one is covered by the
                    // wall and falls away. A triangle in the middle of a square thus leaves three
                    // pieces.
                    Poly outside = Clip(rest, edge, 0);
                    if (AreaOf(outside) > m_minArea) next.push_back(std::move(outside));
                    rest = Clip(rest, edge.Flipped(), 0);
                }
            }
            pieces = std::move(next);
        }
        return pieces;
    }

    // Cutting a node's polygon by the front subtree and then each piece by the back subtree leaves
    // pieces that touch one leaf on either side. What the walls in the plane do not cover of such
    // a piece is an opening between those two leaves.
    void MakePortals() {
        m_portals.resize(m_outside.size());
        for (std::size_t index = 0; index < m_nodes.size(); ++index) {
            const Node& node = m_nodes[index];
            const Poly base = NodePoly(int(index));
            // Nothing of this plane is left within the node's region, so it can hold no portal.
            if (base.empty()) continue;
            std::vector<std::pair<Poly, int>> fronts;
            Distribute(node.front, base, fronts);
            for (const auto& [fp, frontLeaf] : fronts) {
                std::vector<std::pair<Poly, int>> backs;
                Distribute(node.back, fp, backs);
                for (const auto& [bp, backLeaf] : backs) {
                    if (frontLeaf == backLeaf) continue;
                    if (AreaOf(bp) <= m_minArea) continue;
                    for (Poly& piece : Uncovered(bp, node)) {
                        // The portal kept by the front leaf leads behind the node's plane, hence
                        // the flipped plane. This line copies the piece and the next one moves it
                        // away, so their order matters.
                        m_portals[std::size_t(frontLeaf)].push_back({piece, node.plane.Flipped(), backLeaf, {}});
                        m_portals[std::size_t(backLeaf)].push_back({std::move(piece), node.plane, frontLeaf, {}});
                    }
                }
            }
        }
    }

    // Floods outwards from the leaf behind each portal, so it needs the complete portal lists. The
    // result ignores how narrow the openings are and may hold too many leaves, which is fine for
    // its use in Flow: to rule leaves out early.
    void MakeMightSee() {
        // Rounded up to whole words: 65 leaves need 2.
        const std::size_t words = (m_outside.size() + 63) / 64;
        for (auto& portals : m_portals) {
            for (Portal& portal : portals) {
                portal.mightSee.assign(words, 0);
                std::vector<int> open{portal.to};
                Set(portal.mightSee, portal.to);
                while (!open.empty()) {
                    const int at = open.back();
                    open.pop_back();
                    for (const Portal& next : m_portals[std::size_t(at)]) {
                        if (Has(portal.mightSee, next.to)) continue;
                        bool ahead = false;
                        // One corner in front is enough, and a portal lying in the same plane
                        // counts as ahead, which errs towards keeping it.
                        for (const Vec3d& p : next.poly) ahead = ahead || portal.plane.Dist(p) > -m_tol;
                        if (!ahead) continue;
                        Set(portal.mightSee, next.to);
                        open.push_back(next.to);
                    }
                }
            }
        }
    }

    /// The polygon c cut to where lines from a through b may go on, by the planes that separate a from b.
    Poly CutBySeparating(const Poly& a, const Poly& b, Poly c) const {
        // Much tighter than m_tol: the test for a separating plane is strict, and the cut it leads
        // to is generous.
        const double sepEps = 1e-9 * m_scale;
        // A separating plane may rest on an edge of a and a corner of b, or the other way round,
        // so both pairings are tried.
        for (int pass = 0; pass < 2 && !c.empty(); ++pass) {
            const Poly& edges = pass == 0 ? a : b;
            const Poly& corners = pass == 0 ? b : a;
            for (std::size_t i = 0; i < edges.size() && !c.empty(); ++i) {
                const Vec3d& e0 = edges[i];
                const Vec3d& e1 = edges[(i + 1) % edges.size()];
                for (const Vec3d& v : corners) {
                    Vec3d n = (e1 - e0).Cross(v - e0);
                    const double length = n.GetLength();
                    // The corner is in line with the edge, or nearly so, and gives no plane.
                    // Written with a negation, the test skips a NaN as well.
                    if (!(length > 1e-12 * m_scale * m_scale)) continue;
                    n = n * (1 / length);
                    Plane plane{n, n.Dot(e0)};
                    double lo = 0;
                    double hi = 0;
                    for (const Vec3d& p : a) {
                        lo = std::min(lo, plane.Dist(p));
                        hi = std::max(hi, plane.Dist(p));
                    }
                    // a reaches to both sides, so this plane cannot separate. On the next line a
                    // lies within the plane and has no side at all.
                    if (hi > sepEps && lo < -sepEps) continue;
                    if (hi <= sepEps && lo >= -sepEps) continue;
                    // Turns the plane so that a is behind it. If b is then wholly in front, a line
                    // that goes from a through b stays in front afterwards, and whatever of c lies
                    // behind can be cut off.
                    if (hi > sepEps) plane = plane.Flipped();
                    bool separates = true;
                    for (const Vec3d& p : b) separates = separates && plane.Dist(p) >= -sepEps;
                    if (separates) c = Clip(c, plane, m_tol);
                    if (c.empty()) break;
                }
            }
        }
        return c;
    }

    // Extends the view from source, through pass, into leaf, and from there to each portal out of
    // it. first is set while pass is still the source portal itself, when there are no two
    // polygons to separate yet. Calls itself once per portal that can lead to something new, with
    // the opening narrowed.
    void Flow(const Poly& source, const Plane& sourcePlane, const Poly& pass, int leaf, bool first,
              const Bits& mightSee) {
        // The count goes past the budget before the call gives up, which is how Sees learns that
        // paths were dropped.
        if (++m_steps > kFlowBudget) return;
        Bits further(mightSee.size());
        for (const Portal& target : m_portals[std::size_t(leaf)]) {
            // Leaves on the current path are skipped so that a chain cannot run in a circle, and
            // leaves ruled out by an earlier portal are not tried.
            if (m_onPath[std::size_t(target.to)] || !Has(mightSee, target.to)) continue;
            // Only what lies ahead of the source portal can be reached, as its plane faces the way
            // the view goes.
            Poly reach = Clip(target.poly, sourcePlane, m_tol);
            if (!first && !reach.empty()) reach = CutBySeparating(source, pass, std::move(reach));
            if (reach.empty()) continue;
            MarkSeen(target.to);
            // Going on pays only while a leaf that may still be seen is not seen yet.
            bool more = false;
            for (std::size_t w = 0; w < further.size(); ++w) {
                // A leaf must be possible for every portal on the path, so the sets are
                // intersected: 1110 and 0111 leave 0110. If both remaining leaves are already
                // seen, the path is given up.
                further[w] = mightSee[w] & target.mightSee[w];
                more = more || (further[w] & ~m_seenWords[w]) != 0;
            }
            if (!more) continue;
            // The same cut in reverse: only the part of the source that can see reach through pass
            // matters further on. A smaller source makes the later cuts tighter.
            const Poly from = first ? source : CutBySeparating(reach, pass, source);
            if (from.empty()) continue;
            m_onPath[std::size_t(target.to)] = true;
            Flow(from, sourcePlane, reach, target.to, false, further);
            // Released again, because another chain of portals may pass through the same leaf.
            m_onPath[std::size_t(target.to)] = false;
        }
    }

    // Keeps both forms in step: m_seen is the answer, and m_seenWords lets Flow compare 64 leaves
    // at a time.
    void MarkSeen(int leaf) {
        m_seen[std::size_t(leaf)] = true;
        Set(m_seenWords, leaf);
    }

    std::vector<bool> Sees(int viewer) {
        const std::size_t count = m_outside.size();
        m_seen.assign(count, m_outside[std::size_t(viewer)]);
        // A viewer outside the bound is taken to see every leaf, and no portals are followed.
        if (m_outside[std::size_t(viewer)]) return m_seen;
        m_seenWords.assign((count + 63) / 64, 0);
        MarkSeen(viewer);
        m_onPath.assign(count, false);
        m_onPath[std::size_t(viewer)] = true;
        m_steps = 0;
        for (const Portal& portal : m_portals[std::size_t(viewer)]) {
            // The leaf right behind a portal is seen without any test, since the two touch at the
            // opening.
            MarkSeen(portal.to);
            m_onPath[std::size_t(portal.to)] = true;
            Flow(portal.poly, portal.plane, portal.poly, portal.to, true, portal.mightSee);
            m_onPath[std::size_t(portal.to)] = false;
        }
        // The budget is shared by all portals of the viewer. Once it is passed m_seen may lack
        // leaves, so everything connected is added: the answer gets coarser but loses nothing that
        // portals can reach.
        if (m_steps > kFlowBudget) {
            // Too many paths to follow: every leaf the portals connect may be seen.
            std::vector<bool> reached(count, false);
            std::vector<int> open{viewer};
            reached[std::size_t(viewer)] = true;
            while (!open.empty()) {
                const int at = open.back();
                open.pop_back();
                m_seen[std::size_t(at)] = true;
                for (const Portal& p : m_portals[std::size_t(at)]) {
                    if (!reached[std::size_t(p.to)]) {
                        reached[std::size_t(p.to)] = true;
                        open.push_back(p.to);
                    }
                }
            }
        }
        return m_seen;
    }

    /// -1 when the viewer sees every leaf below the child, -2 when none, else the position of the pair
    /// of links of the node's children.
    std::int32_t Links(std::int32_t child, const std::vector<bool>& sees, std::vector<std::int32_t>& links) const {
        if (child < 0) return sees[std::size_t(LeafOf(child))] ? -1 : -2;
        const Node& node = m_nodes[std::size_t(child)];
        const std::int32_t front = Links(node.front, sees, links);
        const std::int32_t back = Links(node.back, sees, links);
        // Both sides agree on all or on nothing, so the subtree shrinks to that one code and
        // stores no pair.
        if (front == back && front < 0) return front;
        links.push_back(front);
        links.push_back(back);
        // The children's pairs were pushed earlier, so a node's own pair comes after them. Write
        // starts the list with one entry, so the first pair lies at 1 and 2 and the result is 3 -
        // 2 = 1.
        return static_cast<std::int32_t>(links.size()) - 2;
    }

    // Defined below the class because it uses AddField and AddFloats, which are declared after it.
    v3d_CUtilQlmChunkPtr Write(const std::vector<std::vector<bool>>& sees) const;

    // Only a reference, so the source must outlive the Builder.
    const PvsSource& m_source;
    Vec3d m_centre;
    Vec3d m_half;
    double m_scale = 1;
    double m_eps = 0;
    double m_tol = 0;
    double m_minArea = 0;
    std::vector<Node> m_nodes;
    // One flag per leaf, true for the six leaves behind the outer planes. Its size is the number
    // of leaves.
    std::vector<bool> m_outside;
    std::vector<std::vector<Portal>> m_portals;
    std::vector<bool> m_seen;
    Bits m_seenWords;
    std::vector<bool> m_onPath;
    // Flow calls for the current viewer, reset by Sees.
    long m_steps = 0;
};

v3d_CUtilQlmField* AddField(v3d_CUtilQlmChunk* chunk, const char* name) {
    v3d_CUtilQlmFieldPtr field = new v3d_CUtilQlmField;
    field->m_Name = name;
    chunk->m_Fields.PushBack(field);
    return field.Get();
}

void AddFloats(v3d_CUtilQlmChunk* chunk, const char* name, std::initializer_list<double> values) {
    v3d_CUtilQlmField* field = AddField(chunk, name);
    // The build runs in double, and values are narrowed to float only here, as they are stored.
    for (const double v : values) field->m_Floats.PushBack(static_cast<float>(v));
}

v3d_CUtilQlmChunkPtr Builder::Write(const std::vector<std::vector<bool>>& sees) const {
    v3d_CUtilQlmChunkPtr root = QlmChunk_New();
    AddField(root.Get(), "format")->m_Strs.PushBack(v3d_EngModelPvsFormat);
    v3d_CUtilQlmChunkPtr data = QlmChunk_New();
    AddFloats(data.Get(), "bound", {m_centre.x, m_centre.y, m_centre.z, m_half.x, m_half.y, m_half.z});
    v3d_CUtilQlmField* nodeArray = AddField(data.Get(), "node_array");
    // Written in index order, so the child numbers of a node are also positions in node_array.
    for (const Node& node : m_nodes) {
        v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
        AddFloats(chunk.Get(), "plane", {node.plane.n.x, node.plane.n.y, node.plane.n.z, node.plane.d});
        v3d_CUtilQlmField* child = AddField(chunk.Get(), "child");
        child->m_Ints.PushBack(node.front);
        child->m_Ints.PushBack(node.back);
        nodeArray->m_Chunks.PushBack(chunk);
    }
    v3d_CUtilQlmField* leafArray = AddField(data.Get(), "leaf_array");
    for (std::size_t leaf = 0; leaf < m_outside.size(); ++leaf) {
        // True when the leaf sees at least one of the leaves outside the bound.
        bool infinity = false;
        for (std::size_t other = 0; other < m_outside.size(); ++other)
            infinity = infinity || (sees[leaf][other] && m_outside[other]);
        std::vector<std::int32_t> links{0};
        // Entry 0 is reserved for the root's own code. The right side is evaluated first, so
        // links[0] is looked up after the pushes that may move the list. A leaf that sees
        // everything ends with the single entry -1.
        links[0] = Links(0, sees[leaf], links);
        v3d_CUtilQlmChunkPtr chunk = QlmChunk_New();
        AddField(chunk.Get(), "inf_visib")->m_Ints.PushBack(infinity ? 1 : 0);
        v3d_CUtilQlmField* visib = AddField(chunk.Get(), "visib");
        for (const std::int32_t link : links) visib->m_Ints.PushBack(link);
        leafArray->m_Chunks.PushBack(chunk);
    }
    AddField(root.Get(), "data")->m_Chunks.PushBack(data);
    return root;
}

}  // namespace

PvsBuild PvsBuilder_Build(const PvsSource& source) {
    return Builder(source).Run();
}

std::string PvsBuilder_Convert(const std::filesystem::path& in, const std::filesystem::path& out, bool text) {
    std::ifstream input(in, std::ios::binary);
    if (!input) return "cannot read " + in.string();
    std::ostringstream source;
    source << input.rdbuf();
    const PvsSourceParse parse = PvsSource_Parse(source.str());
    if (!parse.error.empty()) return in.string() + ": " + parse.error;
    // Building comes before the output is opened, so a source without walls and rooms leaves an
    // existing file unchanged.
    const PvsBuild build = PvsBuilder_Build(parse.source);
    if (!build.error.empty()) return in.string() + ": " + build.error;
    v3d_CUtilPtr<v3d_CUtilMemStream> stream = new v3d_CUtilMemStream(nullptr, "pvs", "pvs");
    constexpr int kAscii = 1;
    v3d_UtilQlmStoreChunk(nullptr, "pvs", stream.Get(), false, text ? kAscii : v3d_UtilQlmFormatBinary,
                          build.chunk.Get());
    // A view of the stream's data, valid here because the stream lives to the end of the function.
    const std::span<const std::uint8_t> bytes = stream->GetData();
    std::ofstream output(out, std::ios::binary | std::ios::trunc);
    output.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so a failure in the last flush is reported too.
    output.close();
    if (!output) return "cannot write " + out.string();
    return {};
}
