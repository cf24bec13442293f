/*
 * Turns a box model into eight world-space corners and six outward face planes, then answers
 * containment and distance from the planes alone. `FocusVolume_FromInstance` fetches an instance's
 * mesh and transformation and passes them to `FocusVolume_Build`, which checks the counts and
 * derives the planes. Both report failure by returning false and write the result only on success.
 */
#include "game/focus/focus_volume.h"

#include <algorithm>
#include <cmath>

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/model_mesh.h"
#include "util/math/mat4x4.h"
#include "util/mem/mem_stack.h"

namespace focus {

using Vec3 = v3d_CUtilVec3<float>;

// A point exactly on a face counts as inside, because only a positive excess rejects it.
bool FocusVolume::Contains(const Vec3& p) const {
    return std::all_of(planes.begin(), planes.end(),
                       [&](const FocusPlane& plane) { return !(plane.normal.Dot(p) - plane.offset > 0); });
}

float FocusVolume::DistanceFrom(const Vec3& p) const {
    // The box's axes are the plane normals: the point's excess over each pair of opposite faces is its
    // distance along that axis.
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const FocusPlane& hi = planes[static_cast<std::size_t>(axis)];
        const FocusPlane& lo = planes[static_cast<std::size_t>(axis + 3)];
        // At most one of two opposite faces can have a positive excess, so the larger one, cut off
        // at 0, is the gap along this axis. For a box from 0 to 1 on each axis and p = (4, 5, 0.5)
        // the gaps are 3, 4 and 0, which gives a distance of 5.
        const float over = std::max(0.0f, std::max(hi.normal.Dot(p) - hi.offset, lo.normal.Dot(p) - lo.offset));
        sum += over * over;
    }
    return std::sqrt(sum);
}

bool FocusVolume_Build(std::span<const Vec3> points, std::span<const std::uint16_t> indices,
                       const v3d_CUtilTranslQuat<float>& transf, FocusVolume& out) {
    if (points.size() != FocusVolume::kCorners || indices.size() != FocusVolume::kIndices) return false;
    // The indices are checked here because they are copied unchanged into `triangles`, whose users
    // index `corners` with them.
    if (std::any_of(indices.begin(), indices.end(), [](std::uint16_t i) { return i >= FocusVolume::kCorners; }))
        return false;
    FocusVolume built;
    for (std::size_t i = 0; i < points.size(); ++i) built.corners[i] = transf.TransformPoint(points[i]);
    std::copy(indices.begin(), indices.end(), built.triangles.begin());
    // Plane excesses are lengths only if the normals have length 1, so the rotation is normalized
    // first.
    const v3d_CUtilQuat<float> q = transf.q.GetNormalized();
    const Vec3 axes[3] = {q.RotateVector({1, 0, 0}), q.RotateVector({0, 1, 0}), q.RotateVector({0, 0, 1})};
    // Each face stands at the box's extreme along its normal. Models made to the convention have those
    // extremes at points 1 and 7; the model builder may reorder points, so every corner is asked.
    for (std::size_t a = 0; a < 3; ++a) {
        float hi = axes[a].Dot(built.corners[0]);
        float lo = hi;
        for (const Vec3& corner : built.corners) {
            hi = std::max(hi, axes[a].Dot(corner));
            lo = std::min(lo, axes[a].Dot(corner));
        }
        built.planes[a] = {axes[a], hi};
        // The opposite face has the negated normal, so its offset is negated as well. With corners
        // from 2 to 5 along an axis the offsets are 5 and -2; a point at 1 then has an excess of
        // -1 + 2 = 1 over the low face.
        built.planes[a + 3] = {-axes[a], -lo};
    }
    out = built;
    return true;
}

bool FocusVolume_FromInstance(v3d_CEngState& state, v3d_CEngInst& inst, FocusVolume& out) {
    v3d_CEngPos* pos = inst.GetPos();
    v3d_CUtilMemStack* stack = state.GetMemStack();
    if (inst.GetModel() == nullptr || stack == nullptr) return false;
    const v3d_CUtilTranslQuat<float> transf =
        pos != nullptr ? pos->GetTotalTransf() : v3d_CUtilTranslQuat<float>::Identity();
    // The frame is opened before the query and lasts until the return; `FocusVolume_Build` copies
    // points and indices, so `out` keeps no pointer into the mesh.
    v3d_CUtilMemStackFrame frame(*stack);
    const float big = 1e6f;
    const v3d_CEngModelMesh* mesh =
        state.QueryInstGeom(inst.GetId(), true, 0, v3d_CUtilMat4x4<float>::Identity(), {big, big, big}, {0, 0, 0});
    // A negative count must be refused before the cast to `std::size_t`, which would turn it into
    // a huge length.
    if (mesh == nullptr || mesh->points.data == nullptr || mesh->vertexCount < 0) return false;
    return FocusVolume_Build(std::span<const Vec3>(mesh->points.data, static_cast<std::size_t>(mesh->vertexCount)),
                             mesh->indices, transf, out);
}

}  // namespace focus
