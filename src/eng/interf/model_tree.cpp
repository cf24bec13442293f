/*
 * Walks a model's spatial tree with an explicit stack and collects the triangles of the nodes that
 * pass the query's box tests. The entry function at the end builds a gatherer, runs it and turns
 * its point and index arrays into a mesh record. A popped node is tested first, then its triangles
 * are added, then its children are pushed with boxes derived from its own, since the tree words
 * hold no boxes. If one point per triangle corner needs too many indices, a second gatherer
 * repeats the walk with shared points.
 */
#include "eng/interf/model_tree.h"

#include <cstddef>
#include <new>

#include "eng/interf/render_math.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;

// Sixteen-bit indices reach this many points.
constexpr int kMaxPoints = 0x10000;

// A node still to be walked: its position in the layout words and the box worked out for it on the
// way down.
struct NodeVisit {
    std::uint32_t word;
    Vec3 centre;
    Vec3 halfExtents;
};

float& AxisOf(Vec3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The first set flag in x, y, z order wins; -1 means no split, so both children keep the parent's
// box.
int SplitAxis(std::uint32_t word) {
    if ((word & v3d_EngModelTreeSplitX) != 0) return 0;
    if ((word & v3d_EngModelTreeSplitY) != 0) return 1;
    if ((word & v3d_EngModelTreeSplitZ) != 0) return 2;
    return -1;
}

// Good for one Run followed by Answer, because the point and index arrays are never emptied
// between runs. It keeps references to the constructor's arguments, which must outlive it.
class TreeGather {
public:
    TreeGather(v3d_CUtilMemStack& mem, const v3d_CEngModelTreeSource& tree, const v3d_CUtilMat4x4<float>& queryTransf,
               const Vec3& queryExtents, const Vec3& detailScale, bool sharePoints)
        : m_mem(mem),
          m_tree(tree),
          m_queryTransf(queryTransf),
          m_queryExtents(queryExtents),
          m_detailScale(detailScale),
          m_sharePoints(sharePoints) {}

    /// False when the points outgrew the 16-bit indices (only without sharing).
    bool Run() {
        const std::size_t wordCount = m_tree.layoutWords.size();
        // A malformed tree may name a node twice or loop; each node is gathered once.
        m_visited = m_mem.AllocItems<bool>(int(wordCount));
        for (std::size_t i = 0; i < wordCount; ++i) m_visited[i] = false;
        if (m_sharePoints) {
            const int sourceCount = int(m_tree.points.size());
            m_shared = m_mem.AllocItems<int>(sourceCount);
            for (int i = 0; i < sourceCount; ++i) m_shared[i] = -1;
        }
        v3d_CUtilMemStackArray<NodeVisit> pending;
        pending.PushBack(m_mem, {0, m_tree.boundCentre, m_tree.boundHalfExtents});
        while (pending.GetCount() > 0) {
            // Copied out before the array shrinks, because Visit pushes children into the same
            // array.
            const NodeVisit visit = pending[pending.GetCount() - 1];
            pending.Resize(m_mem, pending.GetCount() - 1);
            if (!Visit(visit, pending)) return false;
        }
        return true;
    }

    // The record points at the gathered arrays instead of copying them, so it is valid only as
    // long as the stack memory behind them.
    const v3d_CEngModelMesh* Answer() {
        auto* mesh = new (m_mem.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh{};
        mesh->name = m_tree.name;
        mesh->boundCentre = m_tree.boundCentre;
        mesh->boundHalfExtents = m_tree.boundHalfExtents;
        mesh->vertexCount = m_points.GetCount();
        mesh->points.data = m_points.GetData();
        mesh->indices = {m_indices.GetData(), std::size_t(m_indices.GetCount())};
        // One family of everything: its bone-index and packet counts are 0.
        auto* counts = m_mem.AllocItems<std::int32_t>(4);
        counts[0] = m_points.GetCount();
        counts[1] = m_indices.GetCount();
        counts[2] = 0;
        counts[3] = 0;
        mesh->familyVertexCounts = {counts, 1};
        mesh->familyIndexCounts = {counts + 1, 1};
        mesh->familyBoneIndexCounts = {counts + 2, 1};
        mesh->familyPacketCounts = {counts + 3, 1};
        return mesh;
    }

private:
    // Both tests see the node's box at twice its half extents: the overlap errs towards too many
    // triangles, and the size test weighs the node's whole size against the detail scale.
    bool Reaches(const NodeVisit& visit) const {
        v3d_CUtilMat4x4<float> box;
        box.At(0, 0) = 2 * visit.halfExtents.x;
        box.At(1, 1) = 2 * visit.halfExtents.y;
        box.At(2, 2) = 2 * visit.halfExtents.z;
        box.At(0, 3) = visit.centre.x;
        box.At(1, 3) = visit.centre.y;
        box.At(2, 3) = visit.centre.z;
        box.At(3, 3) = 1;
        const v3d_CUtilMat4x4<float> carried = m_queryTransf.Mul(box);
        return v3d_EngBoxInClipSpace(carried, m_queryExtents) && v3d_EngBoxExceedsMatrix(carried, m_detailScale);
    }

    // Returns false only when the points overflow; a rejected or malformed node returns true, so
    // the walk goes on with the nodes still pending.
    bool Visit(const NodeVisit& visit, v3d_CUtilMemStackArray<NodeVisit>& pending) {
        // Tested before the node is marked: a node named twice that fails with one box can still
        // be gathered through the other.
        if (!Reaches(visit)) return true;
        const std::span<const std::uint32_t> words = m_tree.layoutWords;
        if (visit.word >= words.size() || m_visited[visit.word]) return true;
        m_visited[visit.word] = true;
        const std::uint32_t node = words[visit.word];
        std::size_t next = std::size_t(visit.word) + 1;

        // The words after a node are its triangle positions, then its child words. A node at word
        // 10 with two triangles and both children has triangles at 11 and 12 and children at 13
        // and 14.
        if ((node & v3d_EngModelTreeHasTriangles) != 0) {
            const std::uint32_t count = node & v3d_EngModelTreeCountMask;
            for (std::uint32_t k = 0; k < count; ++k) {
                if (next >= words.size()) return true;
                const auto first = std::int64_t(std::int32_t(words[next++]));
                // Leaving here also drops the node's children, as their words are not read yet.
                if (!IsTriangle(first)) return true;
                if (!AddTriangle(std::size_t(first))) return false;
            }
        }

        std::uint32_t children[2] = {};
        const bool has[2] = {(node & v3d_EngModelTreeHasFirstChild) != 0, (node & v3d_EngModelTreeHasSecondChild) != 0};
        for (int c = 0; c < 2; ++c) {
            if (!has[c]) continue;
            if (next >= words.size()) return true;
            children[c] = words[next++] & v3d_EngModelTreeCountMask;
        }
        NodeVisit boxes[2] = {{children[0], visit.centre, visit.halfExtents},
                              {children[1], visit.centre, visit.halfExtents}};
        const int axis = SplitAxis(node);
        if (axis >= 0) {
            // With centre 10 and half extent 4 on the axis, half is 2: the children get centres 8
            // and 12, covering 6 to 10 and 10 to 14.
            const float half = visit.halfExtents[axis] / 2;
            AxisOf(boxes[0].centre, axis) -= half;
            AxisOf(boxes[1].centre, axis) += half;
            AxisOf(boxes[0].halfExtents, axis) = half;
            AxisOf(boxes[1].halfExtents, axis) = half;
        }
        // Last pushed is walked first: the first child before the second.
        if (has[1]) pending.PushBack(m_mem, boxes[1]);
        if (has[0]) pending.PushBack(m_mem, boxes[0]);
        return true;
    }

    // The 64-bit position keeps first + 3 from overflowing, and a word such as 0xFFFFFFFF arrives
    // as -1 and is refused.
    bool IsTriangle(std::int64_t first) const {
        if (first < 0 || first + 3 > std::int64_t(m_tree.indices.size())) return false;
        for (int corner = 0; corner < 3; ++corner) {
            if (m_tree.indices[std::size_t(first) + corner] >= m_tree.points.size()) return false;
        }
        return true;
    }

    bool AddTriangle(std::size_t first) {
        // Checked before anything is added, so the narrowing to 16 bits below loses nothing. 21845
        // triangles make 65535 points and fit; one more would need 65538.
        if (!m_sharePoints && m_points.GetCount() + 3 > kMaxPoints) return false;
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint16_t source = m_tree.indices[first + corner];
            // With sharing, source triangles 5, 6, 7 and 7, 6, 8 become 0, 1, 2 and 2, 1, 3 over
            // four points; without it they become 0 to 5 over six.
            int index = m_sharePoints ? m_shared[source] : -1;
            if (index < 0) {
                index = m_points.GetCount();
                m_points.PushBack(m_mem, m_tree.points[source]);
                if (m_sharePoints) m_shared[source] = index;
            }
            m_indices.PushBack(m_mem, std::uint16_t(index));
        }
        return true;
    }

    v3d_CUtilMemStack& m_mem;
    const v3d_CEngModelTreeSource& m_tree;
    const v3d_CUtilMat4x4<float>& m_queryTransf;
    const Vec3& m_queryExtents;
    const Vec3& m_detailScale;
    const bool m_sharePoints;
    // One flag per layout word, set once the node starting there is gathered.
    bool* m_visited = nullptr;
    // Maps a source point to its gathered index, -1 until it is first used; stays null without
    // sharing.
    int* m_shared = nullptr;
    v3d_CUtilMemStackArray<Vec3> m_points;
    v3d_CUtilMemStackArray<std::uint16_t> m_indices;
};

}  // namespace

const v3d_CEngModelMesh* v3d_EngModelTreeGather(v3d_CUtilMemStack& mem, const v3d_CEngModelTreeSource& tree,
                                                const v3d_CUtilMat4x4<float>& queryTransf,
                                                const v3d_CUtilVec3<float>& queryExtents,
                                                const v3d_CUtilVec3<float>& detailScale) {
    TreeGather fresh(mem, tree, queryTransf, queryExtents, detailScale, false);
    if (fresh.Run()) return fresh.Answer();
    // Sharing the points of a source vertex keeps them below the source's own 16-bit range.
    TreeGather shared(mem, tree, queryTransf, queryExtents, detailScale, true);
    // The result can be ignored: AddTriangle refuses only when points are not shared.
    shared.Run();
    return shared.Answer();
}
