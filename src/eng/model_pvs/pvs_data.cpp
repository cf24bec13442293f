#include "eng/model_pvs/pvs_data.h"

#include <cmath>
#include <new>

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Mat3 = v3d_CUtilMat3x3<float>;
using Part = v3d_CEngModelPvsBoundTest::CPart;
using Pending = v3d_CEngModelPvsBoundTest::CPending;

constexpr std::int32_t kAllVisible = -1;
constexpr std::int32_t kNoneVisible = -2;

Vec3 ColumnOf(const Mat3& m, int j) {
    return {m.At(0, j), m.At(1, j), m.At(2, j)};
}

Mat3 UpperOf(const v3d_CUtilMat4x4<float>& m) {
    return {
        {m.At(0, 0), m.At(0, 1), m.At(0, 2), m.At(1, 0), m.At(1, 1), m.At(1, 2), m.At(2, 0), m.At(2, 1), m.At(2, 2)}};
}

}  // namespace

void v3d_CEngModelPvsModelData::ComputeSlack() {
    slack = (std::fabs(boundHalfExtents.x) + std::fabs(boundHalfExtents.y) + std::fabs(boundHalfExtents.z)) * 0.0001f;
}

int v3d_CEngModelPvsModelData::LocatePoint(const Vec3& point) const {
    if (nodes.empty()) return 0;
    const auto count = static_cast<std::int64_t>(nodes.size());
    std::int32_t value = 0;
    // A path through a tree meets every node at most once: a longer one runs in a cycle.
    for (std::int64_t steps = 0; value >= 0; ++steps) {
        if (value >= count || steps >= count) return v3d_EngModelPvsNoLeaf;
        const v3d_CEngModelPvsNode& node = nodes[std::size_t(value)];
        value = node.dist <= node.normal.Dot(point) ? node.front : node.back;
    }
    return value & 0x7fffffff;
}

v3d_CEngModelPvsBoundTest* v3d_CEngModelPvsBoundTest::Create(v3d_CUtilMemStack& mem,
                                                             const v3d_CEngModelPvsModelData* data, const Vec3& viewer,
                                                             const v3d_CUtilMat4x4<float>& worldToModel) {
    const int nodes = data != nullptr ? static_cast<int>(data->nodes.size()) : 0;
    Pending* pending = mem.AllocItems<Pending>(nodes + 1);
    void* room = mem.AllocItems<v3d_CEngModelPvsBoundTest>(1);
    return new (room) v3d_CEngModelPvsBoundTest(data, viewer, worldToModel, pending);
}

v3d_CEngModelPvsBoundTest::v3d_CEngModelPvsBoundTest(const v3d_CEngModelPvsModelData* data, const Vec3& viewer,
                                                     const v3d_CUtilMat4x4<float>& worldToModel, Pending* pending)
    : m_data(data),
      m_viewer(viewer),
      m_leaf(data != nullptr ? data->LocatePoint(viewer) : v3d_EngModelPvsNoLeaf),
      m_worldToModel(worldToModel),
      m_pending(pending) {}

bool v3d_CEngModelPvsBoundTest::TestBox(v3d_EngTreeHandle handle, const Vec3& centre, const Vec3& halfExtents) {
    return TestOrientedBox(handle, centre, v3d_CUtilQuat<float>::Identity(), halfExtents);
}

bool v3d_CEngModelPvsBoundTest::TestOrientedBox(v3d_EngTreeHandle /*handle*/, const Vec3& centre,
                                                const v3d_CUtilQuat<float>& rotation, const Vec3& halfExtents) {
    if (m_data == nullptr) return true;
    const v3d_CEngModelPvsLeaf* leaf = m_data->GetLeaf(m_leaf);
    if (leaf == nullptr || leaf->links.empty()) return true;

    // The box in model space: its centre, and its axes scaled by the box's and the transform's scale.
    const Vec3 c = m_worldToModel.MulPoint(centre);
    const Mat3 axes = v3d_UtilMat3x3Mul(UpperOf(m_worldToModel), rotation.ToMatrix3());
    const Vec3 d = v3d_UtilMat3x3Inverse(axes).Mul(m_viewer - c);
    // A box without extent in some direction, or beyond the float range, is not to be judged.
    if (!d.IsFinite() || !c.IsFinite()) return true;

    // Shrink or shift the box by the slack, in its own units, so that touching a plane is not crossing it.
    Part part{};
    for (int j = 0; j < 3; ++j) {
        float s = m_data->slack / ColumnOf(axes, j).GetLength();
        if (!v3d_UtilIsFinite(s)) s = 0;
        const float e = halfExtents[j];
        part.half[j] = e;
        if (d[j] < -e) {
            part.offset[j] = -s;
        } else if (d[j] > e) {
            part.offset[j] = s;
        } else {
            part.half[j] = e - s;
        }
    }
    return Walk(*leaf, c, axes, part);
}

bool v3d_CEngModelPvsBoundTest::Walk(const v3d_CEngModelPvsLeaf& leaf, const Vec3& centre, const Mat3& axes,
                                     const Part& whole) const {
    const std::int64_t nodeCount = static_cast<std::int64_t>(m_data->nodes.size());
    const std::int64_t linkCount = static_cast<std::int64_t>(leaf.links.size());
    const Vec3 axis[3] = {ColumnOf(axes, 0), ColumnOf(axes, 1), ColumnOf(axes, 2)};
    std::int64_t visits = 0;
    int pendingCount = 0;
    m_pending[pendingCount++] = {leaf.links[0], 0, whole};
    while (pendingCount > 0) {
        Pending at = m_pending[--pendingCount];
        for (;;) {
            if (at.link == kAllVisible) return true;
            if (at.link == kNoneVisible) break;
            // Links that leave the list, leaves or missing nodes where a node is due, and a second visit
            // of a node (a cycle, or a node shared by two parents) cannot be judged: visible.
            if (at.link < 0 || at.link + std::int64_t(1) >= linkCount) return true;
            if (at.node < 0 || at.node >= nodeCount || ++visits > nodeCount) return true;
            const v3d_CEngModelPvsNode& node = m_data->nodes[std::size_t(at.node)];
            const std::int32_t frontLink = leaf.links[std::size_t(at.link)];
            const std::int32_t backLink = leaf.links[std::size_t(at.link) + 1];
            float n[3];
            float x = node.normal.Dot(centre) - node.dist;
            float reach[3];
            float r = 0;
            for (int j = 0; j < 3; ++j) {
                n[j] = node.normal.Dot(axis[j]);
                x += at.part.offset[j] * n[j];
                reach[j] = std::fabs(at.part.half[j] * n[j]);
                r += reach[j];
            }
            if (x + r <= 0) {
                at = {backLink, node.back, at.part};
                continue;
            }
            if (x - r >= 0) {
                at = {frontLink, node.front, at.part};
                continue;
            }
            Part back = at.part;
            Part front = at.part;
            for (int j = 0; j < 3; ++j) {
                if (n[j] == 0) continue;
                const float a = reach[j] - (r - reach[j]);
                if (a + x > 0) {
                    const float g = (a + x) / (2 * n[j]);
                    back.offset[j] -= g;
                    back.half[j] -= std::fabs(g);
                }
                if (a - x > 0) {
                    const float g = (a - x) / (2 * n[j]);
                    front.offset[j] += g;
                    front.half[j] -= std::fabs(g);
                }
            }
            // Every push follows a visit, and visits stay within the node count: the room suffices.
            m_pending[pendingCount++] = {frontLink, node.front, front};
            at = {backLink, node.back, back};
        }
    }
    return false;
}
