/*
 * Builds two independent trees over a mesh's triangles, both starting from one bounding box per
 * triangle. The layout tree halves a given bound and lets triangles that fit neither half stay at
 * the node; it is one stream of words linked by word index. The collision tree halves the triangle
 * list by count and stores quantised boxes in depth-first order, with a skip index instead of
 * child links. Neither changes the mesh; the collision tree carries its own reordered index list.
 */
#include "mesh_trees.h"

#include <algorithm>
#include <cmath>

#include "eng/interf/model_mesh.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// Nodes with this many triangles or fewer are not split; nor are nodes this deep.
constexpr std::size_t kLeafTriangles = 4;
// Limits the layout tree alone; the collision tree ends by itself, because its lists halve each
// time.
constexpr int kMaxDepth = 24;
// Serves both as the limit on the word count and as the mask for child links.
constexpr std::uint32_t kMaxWord = v3d_EngModelTreeCountMask;

struct TriangleBox {
    Vec3 lo;
    Vec3 hi;
    Vec3 centre;
};

// Box t belongs to triangle t, which both builders rely on to get back to the indices. Leftover
// indices that make no whole triangle are ignored.
std::vector<TriangleBox> BoxesOf(std::span<const Vec3> points, std::span<const std::uint16_t> indices) {
    std::vector<TriangleBox> boxes;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3& a = points[indices[t]];
        const Vec3& b = points[indices[t + 1]];
        const Vec3& c = points[indices[t + 2]];
        TriangleBox box;
        box.lo = {std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})};
        box.hi = {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})};
        // The middle of the box, not the mean of the three corners.
        box.centre = (box.lo + box.hi) * 0.5f;
        boxes.push_back(box);
    }
    return boxes;
}

// Answers a reference, so that a caller can change the chosen coordinate in place.
float& AxisOf(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// On a tie the earlier axis wins: (2, 2, 1) gives x.
int LongestAxis(const Vec3& e) {
    return e.x >= e.y && e.x >= e.z ? 0 : e.y >= e.z ? 1 : 2;
}

// Writes into the caller's word list through a pointer that Build sets before the recursion
// starts.
class LayoutBuilder {
public:
    explicit LayoutBuilder(std::vector<TriangleBox> boxes) : m_boxes(std::move(boxes)) {}

    // The list must come in empty, so that the root is word 0. The size is checked only after the
    // whole tree is written: if it passes, every child index lies below the limit and the masking
    // in Node has cut nothing off. On false the words are unusable and the caller drops them.
    bool Build(const Vec3& centre, const Vec3& half, std::vector<std::uint32_t>& words) {
        std::vector<int> all(m_boxes.size());
        for (std::size_t t = 0; t < all.size(); ++t) all[t] = static_cast<int>(t);
        m_words = &words;
        Node(centre, half, all, 0);
        return words.size() <= kMaxWord;
    }

private:
    /// Appends the node and its subtree; answers the node's word index.
    std::uint32_t Node(const Vec3& c, const Vec3& e, const std::vector<int>& triangles, int depth) {
        std::vector<std::uint32_t>& words = *m_words;
        const auto at = static_cast<std::uint32_t>(words.size());
        const int axis = LongestAxis(e);
        const float mid = c[axis];
        const float ext = e[axis];
        std::vector<int> here;
        std::vector<int> halves[2];
        // A bound without extent on its longest axis is a single point, which halving would not
        // make smaller.
        const bool split = triangles.size() > kLeafTriangles && depth < kMaxDepth && ext > 0;
        for (const int t : triangles) {
            const TriangleBox& box = m_boxes[std::size_t(t)];
            // The queries test a child at twice its half extents: on the split axis the lower child
            // reaches from mid - 1.5 ext to mid + 0.5 ext, the upper one from mid - 0.5 ext to mid + 1.5 ext.
            const bool lower = split && box.lo[axis] >= mid - 1.5f * ext && box.hi[axis] <= mid + 0.5f * ext;
            const bool upper = split && box.lo[axis] >= mid - 0.5f * ext && box.hi[axis] <= mid + 1.5f * ext;
            // With mid 0 and ext 4 the lower child takes -6 to 2 and the upper one -2 to 6. A
            // triangle from -1 to 1 fits both, and its centre decides; one from -3 to 3 fits
            // neither and stays here.
            if (lower && upper) {
                halves[box.centre[axis] < mid ? 0 : 1].push_back(t);
            } else if (lower || upper) {
                halves[lower ? 0 : 1].push_back(t);
            } else {
                // Also takes every triangle of an unsplit node, so a node can hold more than
                // kLeafTriangles, and triangles outside the given bound are still kept.
                here.push_back(t);
            }
        }
        std::uint32_t word = 0;
        // The triangle count shares its word with the flags. Each triangle also adds a word of its
        // own, so a count too large for the mask fails the size check in Build.
        if (!here.empty()) word |= v3d_EngModelTreeHasTriangles | std::uint32_t(here.size());
        if (!halves[0].empty()) word |= v3d_EngModelTreeHasFirstChild;
        if (!halves[1].empty()) word |= v3d_EngModelTreeHasSecondChild;
        if (!halves[0].empty() || !halves[1].empty()) {
            constexpr std::uint32_t kSplit[3] = {v3d_EngModelTreeSplitX, v3d_EngModelTreeSplitY,
                                                 v3d_EngModelTreeSplitZ};
            word |= kSplit[axis];
        }
        words.push_back(word);
        // The position of the triangle's first index in the index list: triangle 5 is stored as
        // 15.
        for (const int t : here) words.push_back(std::uint32_t(3 * t));
        std::size_t childSlot = words.size();
        for (const std::vector<int>& half : halves) {
            // Link slots are reserved before any child is written, so they directly follow the
            // triangles. Only children that exist get one, the first child before the second.
            if (!half.empty()) words.push_back(0);
        }
        for (int side = 0; side < 2; ++side) {
            if (halves[side].empty()) continue;
            Vec3 childCentre = c;
            Vec3 childHalf = e;
            // With mid 0 and ext 4 the children are centred at -2 and 2 with half extent 2;
            // doubled, these give the ranges tested above.
            AxisOf(childCentre, axis) += side == 0 ? -ext / 2 : ext / 2;
            AxisOf(childHalf, axis) = ext / 2;
            const std::uint32_t child = Node(childCentre, childHalf, halves[side], depth + 1);
            words[childSlot++] = child & kMaxWord;
        }
        return at;
    }

    std::vector<TriangleBox> m_boxes;
    std::vector<std::uint32_t>* m_words = nullptr;
};

// Keeps only a view of the indices, which must stay valid until Build returns; the points are
// needed in the constructor alone.
class CollisionBuilder {
public:
    CollisionBuilder(std::span<const Vec3> points, std::span<const std::uint16_t> indices)
        : m_indices(indices), m_boxes(BoxesOf(points, indices)) {
        Vec3 lo = points.empty() ? Vec3{} : points[0];
        Vec3 hi = lo;
        for (const Vec3& p : points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
        const Vec3 size = hi - lo;
        // One scale serves all three axes, taken from the longest side: 650 units give steps of
        // 0.01. A mesh without extent gets scale 1, which avoids a division by zero later.
        const float extent = std::max({size.x, size.y, size.z});
        // A margin below the 16-bit range keeps the outward rounding inside it.
        m_scale = extent > 0 ? extent / 65000.0f : 1.0f;
        m_origin = lo;
    }

    MeshCollisionTree Build() {
        MeshCollisionTree tree;
        tree.scaleAndOffset[0] = m_scale;
        tree.scaleAndOffset[1] = m_origin.x;
        tree.scaleAndOffset[2] = m_origin.y;
        tree.scaleAndOffset[3] = m_origin.z;
        std::vector<int> order(m_boxes.size());
        for (std::size_t t = 0; t < order.size(); ++t) order[t] = static_cast<int>(t);
        // Node reads the first triangle of its range at once, so an empty mesh must not reach it;
        // its tree then holds only scale and offset.
        if (!order.empty()) Node(order, 0, order.size(), tree);
        return tree;
    }

private:
    // Packs the lower bound into the low 16 bits and the upper one into the high 16. Both move
    // outwards by a full step before rounding, so that the stored box does not lose part of the
    // triangle to rounding: a quotient of 100.5 becomes 99 as a lower bound and 102 as an upper
    // one. At the origin the lower bound would be -1 and is clamped to 0.
    std::uint32_t Range(float lo, float hi, float origin) const {
        const auto quantise = [&](float v, float round) {
            const float q = (v - origin) / m_scale + round;
            return static_cast<std::uint32_t>(std::clamp(round < 0 ? std::floor(q) : std::ceil(q), 0.0f, 65535.0f));
        };
        return quantise(lo, -1) | quantise(hi, 1) << 16;
    }

    // Handles the non-empty range from begin up to, but not including, end. Nodes are numbered in
    // groups of four words: an inner node takes one group, a leaf two.
    void Node(std::vector<int>& order, std::size_t begin, std::size_t end, MeshCollisionTree& tree) {
        const std::size_t at = tree.nodeWords.size() / 4;
        TriangleBox box = m_boxes[std::size_t(order[begin])];
        for (std::size_t i = begin; i < end; ++i) {
            const TriangleBox& b = m_boxes[std::size_t(order[i])];
            box.lo = {std::min(box.lo.x, b.lo.x), std::min(box.lo.y, b.lo.y), std::min(box.lo.z, b.lo.z)};
            box.hi = {std::max(box.hi.x, b.hi.x), std::max(box.hi.y, b.hi.y), std::max(box.hi.z, b.hi.z)};
        }
        tree.nodeWords.push_back(Range(box.lo.x, box.hi.x, m_origin.x));
        tree.nodeWords.push_back(Range(box.lo.y, box.hi.y, m_origin.y));
        tree.nodeWords.push_back(Range(box.lo.z, box.hi.z, m_origin.z));
        tree.nodeWords.push_back(0);
        // Remembered as an index, since the list grows before an inner node's skip value is known.
        const std::size_t skipWord = tree.nodeWords.size() - 1;
        if (end - begin <= kLeafTriangles) {
            // The top bit marks a leaf; the rest is the group behind its two, where a walk goes
            // on.
            tree.nodeWords[skipWord] = 0x80000000u | std::uint32_t(at + 2);
            tree.nodeWords.push_back(std::uint32_t(end - begin));
            // Where the leaf's indices begin in the tree's own list. The loop below copies them
            // there in leaf order, so count and start are enough to find them.
            tree.nodeWords.push_back(std::uint32_t(tree.indices.size()));
            tree.nodeWords.push_back(0);
            tree.nodeWords.push_back(0);
            for (std::size_t i = begin; i < end; ++i) {
                for (int k = 0; k < 3; ++k) tree.indices.push_back(m_indices[3 * std::size_t(order[i]) + k]);
            }
            return;
        }
        Vec3 spread = box.hi - box.lo;
        const int axis = LongestAxis(spread);
        const std::size_t mid = begin + (end - begin) / 2;
        // A full sort is not needed, only that no centre before mid lies beyond those after it.
        // The cut goes by count, so equal centres still divide: 9 triangles become 4 and 5, and
        // the 5 become 2 and 3.
        std::nth_element(order.begin() + std::ptrdiff_t(begin), order.begin() + std::ptrdiff_t(mid),
                         order.begin() + std::ptrdiff_t(end), [&](int a, int b) {
                             return m_boxes[std::size_t(a)].centre[axis] < m_boxes[std::size_t(b)].centre[axis];
                         });
        // The order of these calls is the layout: the first child directly follows its parent, the
        // second follows the first one's whole subtree.
        Node(order, begin, mid, tree);
        Node(order, mid, end, tree);
        // Known only once both subtrees are written. With 5 triangles the root is group 0, its
        // leaves start at 1 and 3, and the root's skip is 5.
        tree.nodeWords[skipWord] = std::uint32_t(tree.nodeWords.size() / 4);
    }

    std::span<const std::uint16_t> m_indices;
    std::vector<TriangleBox> m_boxes;
    float m_scale = 1;
    Vec3 m_origin;
};

}  // namespace

// Answers an empty text on success. Fewer than three indices also succeed but leave no words, not
// even a root, so a reader must check for that.
std::string MeshTree_Layout(std::span<const Vec3> points, std::span<const std::uint16_t> indices,
                            const Vec3& boundCentre, const Vec3& boundHalfExtents, std::vector<std::uint32_t>& words) {
    words.clear();
    if (indices.size() < 3) return {};
    if (!LayoutBuilder(BoxesOf(points, indices)).Build(boundCentre, boundHalfExtents, words)) {
        words.clear();
        return "the spatial tree needs more words than 24 bits index";
    }
    return {};
}

// The result holds its own copies, so the spans need to last only for this call.
MeshCollisionTree MeshTree_Collision(std::span<const Vec3> points, std::span<const std::uint16_t> indices) {
    return CollisionBuilder(points, indices).Build();
}
