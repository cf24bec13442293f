/// Quaternions built from, and split into, other descriptions of a rotation: Euler angles, a scaled
/// rotation matrix, a pair of directions, a pair of frames.
///
/// The builders keep scale where their input carries one (a scaled matrix, directions of different
/// lengths); see each. Zero directions and an up vector parallel to its direction divide by zero and
/// give non-finite quaternions, which callers detect with `IsFinite`.
#pragma once

#include "util/math/mat3x3.h"
#include "util/math/quat.h"
#include "util/math/vec.h"

/// qx(ax) ⊗ qy(ay) ⊗ qz(az), angles in radians: the turn about z first, then y, then x.
v3d_CUtilQuat<float> v3d_UtilQuatFromEuler(float ax, float ay, float az);

/// The angles (ax, ay, az) that `v3d_UtilQuatFromEuler` turns back into the rotation of q, whatever
/// q's norm: ax and az in -π to π, ay in -π/2 to π/2. The turn about z is what remains of q after the
/// other two, so the three angles rebuild q's rotation also where ax and az are not unique (ay = ±π/2).
/// A zero quaternion gives zero angles.
v3d_CUtilVec3<float> v3d_UtilQuatToEuler(const v3d_CUtilQuat<float>& q);

/// The quaternion turning a into b along the shortest arc, scaled so that R(result) a = b also in
/// length: its squared norm is |b| / |a|. Exactly opposite vectors give a half turn about an axis
/// perpendicular to a. A zero a or b gives a non-finite result.
v3d_CUtilQuat<float> v3d_UtilQuatRotationBetween(const v3d_CUtilVec3<float>& from, const v3d_CUtilVec3<float>& to);

/// The quaternion that turns the frame of (fromDir, fromUp) into the frame of (toDir, toUp) and scales
/// by |toDir| / |fromDir|. Each frame is the direction, the part of the up vector orthogonal to it, and
/// their cross product, all normalised.
v3d_CUtilQuat<float> v3d_UtilQuatFromLookAt(const v3d_CUtilVec3<float>& fromDir, const v3d_CUtilVec3<float>& toDir,
                                            const v3d_CUtilVec3<float>& fromUp, const v3d_CUtilVec3<float>& toUp);

/// The quaternion of a rotation matrix times a uniform scale s, with squared norm s and w never
/// negative. A matrix that gives no usable factor (such as the zero matrix) gives the zero quaternion.
v3d_CUtilQuat<float> v3d_UtilQuatFromMat3x3(const v3d_CUtilMat3x3<float>& m);
