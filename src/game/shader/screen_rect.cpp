/*
 * Works out which part of the screen a job's bounding box covers and restricts a view to such a
 * part. ShaderUtil_BoxScreenRect writes the box as a matrix on the unit cube, has
 * ShaderUtil_ProjectedBounds project the cube's corners, and rescales the result from -1…1 to 0…1.
 * ShaderUtil_NarrowView takes a rectangle in that form and changes the view in place, so a second
 * narrowing is relative to the first.
 */
#include "game/shader/screen_rect.h"

#include "eng/interf/model_mesh.h"

namespace shader {

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

Vec4 Column(const v3d_CUtilMat4x4<float>& m, int c) {
    return {m.At(0, c), m.At(1, c), m.At(2, c), m.At(3, c)};
}

float Component(const Vec4& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

}  // namespace

void ShaderUtil_ProjectedBounds(Vec3& lower, Vec3& upper, const Vec3& givenLower, const Vec3& givenUpper,
                                const v3d_CUtilMat4x4<float>& m) {
    const Vec4 c0 = Column(m, 0), c1 = Column(m, 1), c2 = Column(m, 2);
    // Image of the corner (-1, -1, -1); adding a column twice moves that axis to +1, so i = 5
    // (bits 1 and 4) gives (1, -1, 1).
    const Vec4 base = Column(m, 3) - c0 - c1 - c2;
    Vec4 corners[8];
    for (int i = 0; i < 8; ++i) {
        Vec4 p = base;
        if ((i & 1) != 0) p = p + c0 * 2.0f;
        if ((i & 2) != 0) p = p + c1 * 2.0f;
        if ((i & 4) != 0) p = p + c2 * 2.0f;
        corners[i] = p;
    }
    float out[2][3];
    for (int axis = 0; axis < 3; ++axis) {
        float ln = Component(corners[0], axis), ld = corners[0].w;
        float un = ln, ud = ld;
        for (int i = 1; i < 8; ++i) {
            const float c = Component(corners[i], axis), w = corners[i].w;
            bool changed = false;
            // Tests c / w < ln / ld without dividing: a lower bound of 2/4 against a corner at 1/4
            // gives 2 * 4 > 4 * 1, so 1/4 takes over.
            if (ln * w > ld * c) ln = c, ld = w, changed = true;
            if (ud * c > un * w) un = c, ud = w, changed = true;
            // Once the bounds cross, all four become 0; both tests above then read 0 > 0 for the
            // remaining corners, and the zero denominators select the given bounds below.
            if (changed && !(ln * ud < un * ld)) ln = ld = un = ud = 0;
        }
        const float gl = axis == 0 ? givenLower.x : axis == 1 ? givenLower.y : givenLower.z;
        const float gu = axis == 0 ? givenUpper.x : axis == 1 ? givenUpper.y : givenUpper.z;
        out[0][axis] = ld > 0 && ln > gl * ld ? ln / ld : gl;
        out[1][axis] = ud > 0 && un < gu * ud ? un / ud : gu;
    }
    lower = {out[0][0], out[0][1], out[0][2]};
    upper = {out[1][0], out[1][1], out[1][2]};
}

bool ShaderUtil_BoxScreenRect(const v3d_CEngRenderJob& job, Vec3& lower, Vec3& upper) {
    const v3d_CEngModelMesh* geom = job.plainGeom;
    if (geom == nullptr || job.jobCtx == nullptr || job.jobCtx->view == nullptr) return false;
    const v3d_CUtilMat3x3<float> r = job.transf.q.ToMatrix3();
    const Vec3 e = geom->boundHalfExtents;
    const Vec3 t = job.transf.t + r.Mul(geom->boundCentre);
    v3d_CUtilMat4x4<float> box = v3d_CUtilMat4x4<float>::Identity();
    for (int row = 0; row < 3; ++row) {
        box.At(row, 0) = r.m[3 * row + 0] * e.x;
        box.At(row, 1) = r.m[3 * row + 1] * e.y;
        box.At(row, 2) = r.m[3 * row + 2] * e.z;
    }
    box.At(0, 3) = t.x;
    box.At(1, 3) = t.y;
    box.At(2, 3) = t.z;
    Vec3 lo, hi;
    ShaderUtil_ProjectedBounds(lo, hi, {-1, -1, -1}, {1, 1, 1}, job.jobCtx->view->proj.Mul(box));
    // A box wholly to the right, say x from 1.5 to 2, comes back as lower 1.5 and upper 1 and is
    // refused; the negated form also refuses NaN.
    if (!(lo.x < hi.x && lo.y < hi.y)) return false;
    lower = {(lo.x + 1) * 0.5f, (lo.y + 1) * 0.5f, 0};
    upper = {(hi.x + 1) * 0.5f, (hi.y + 1) * 0.5f, 1};
    return true;
}

void ShaderUtil_NarrowView(const Vec3& upper, const Vec3& lower, v3d_CUtilMat4x4<float>& n, v3d_CEngViewRec& view) {
    // Copied before the change, because the new maximum is measured from the old minimum too.
    const Vec3 v0 = view.viewportMin, v1 = view.viewportMax;
    view.viewportMin = {v0.x + lower.x * (v1.x - v0.x), v0.y + lower.y * (v1.y - v0.y), v0.z + lower.z * (v1.z - v0.z)};
    view.viewportMax = {v0.x + upper.x * (v1.x - v0.x), v0.y + upper.y * (v1.y - v0.y), v0.z + upper.z * (v1.z - v0.z)};
    const Vec3 size = upper - lower;
    v3d_CUtilMat4x4<float> s = v3d_CUtilMat4x4<float>::Identity();
    // For lower 0.5 and upper 1 the scale is 2 and the offset (1 - 1.5) / 0.5 = -1, so 0 goes to
    // -1 and 1 stays 1.
    s.At(0, 0) = 1 / size.x;
    s.At(1, 1) = 1 / size.y;
    s.At(2, 2) = 1 / size.z;
    s.At(0, 3) = (1 - (lower.x + upper.x)) / size.x;
    s.At(1, 3) = (1 - (lower.y + upper.y)) / size.y;
    s.At(2, 3) = (1 - (lower.z + upper.z)) / size.z;
    view.proj = s.Mul(view.proj);
    n = s.Mul(n);
    view.width *= size.x;
    view.height *= size.y;
}

}  // namespace shader
