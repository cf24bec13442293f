/// Projection and bound maths shared by the render context, the bound tests and the model queries.
///
/// Matrices are `v3d_CUtilMat4x4<float>`: stored row by row, acting on column vectors (util/math/mat4x4.h).
/// Clip space is the one `v3d_EngMakeProjMatrix` produces: x and y from -1 to +1 across the opening, w the
/// distance along the view axis for a perspective projection, z from -1 (near) to +1 (far) after the
/// division by w. Boxes are the unit cube (corners at ±1) carried by a matrix, so a box of centre c and half
/// extents h is tested with M · translate(c) · scale(h).
///
/// Pure functions on plain values; none allocates or fails. Degenerate input gives the documented value
/// (the zero matrix) or IEEE results (a point with w = 0 projects to infinities or NaNs).
#pragma once

#include "util/math/mat4x4.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

/// The point (w = 1) times the matrix, divided by the resulting w.
v3d_CUtilVec3<float> v3d_EngProjectPoint(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& point);

/// The projection of a view port. openX and openY are the half sizes of the opening at distance 1
/// (perspective) or in world units (orthographic); centerX and centerY shift the opening in the same units;
/// near and far are distances along the view axis. The zero matrix when openX or openY is 0 or near equals
/// far. A perspective matrix has element 15 equal to 0, which the renderer uses to tell the kinds apart.
v3d_CUtilMat4x4<float> v3d_EngMakeProjMatrix(bool ortho, float openX, float openY, float centerX, float centerY,
                                             float nearZ, float farZ);

/// a expressed in the frame of b: b's inverse after a (`InvConcat`, not `RelativeTo`).
v3d_CUtilTranslQuat<float> v3d_EngTranslQuatRelativeTo(const v3d_CUtilTranslQuat<float>& a,
                                                       const v3d_CUtilTranslQuat<float>& b);

/// False when the unit cube carried by m lies wholly outside one of the six planes |x_i| = s_i · w
/// (i = 0, 1, 2) of clip space; true otherwise, which includes boxes that only straddle a corner region.
/// s = (1, 1, 1) is the view volume; larger values widen it.
bool v3d_EngBoxInClipSpace(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& s);

/// True when the unit cube carried by m reaches the size s on some axis: its extent along axis i, against
/// the smallest w over the cube, is at least s_i. Used to find boxes that cover enough pixels.
bool v3d_EngBoxExceedsMatrix(const v3d_CUtilMat4x4<float>& m, const v3d_CUtilVec3<float>& s);

/// The segment of a visibility pick, in world space.
struct v3d_CEngPickSegment {
    v3d_CUtilVec3<float> start;
    v3d_CUtilVec3<float> end;
};

/// The line of sight to a world point: from the point on the near plane (clip z = -1) that the
/// view-projection matrix shows at the same screen position, to the point itself.
v3d_CEngPickSegment v3d_EngPickSegmentToPoint(const v3d_CUtilMat4x4<float>& viewProj,
                                              const v3d_CUtilVec3<float>& point);

/// The view's whole depth at a screen position: from the near plane (clip z = -1) to the far plane (+1) at
/// clip x = 2x - 1 and clip y = 2y - 1. x and y run from 0 to 1 in the direction of clip x and y, so y = 0 is
/// the top of the opening; `v3d_CEngRenderCtx::TestScreenPointVisible` maps target fractions alike.
v3d_CEngPickSegment v3d_EngPickSegmentAtScreen(const v3d_CUtilMat4x4<float>& viewProj, float x, float y);
