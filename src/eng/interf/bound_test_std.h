/// The standard bound tests (point, box, map, plane), the helpers that run a list of them, and the box
/// measures of lights that the light collection and light shaders share.
///
/// Boxes are centre and half extents in world space; an oriented box adds a rotation whose squared
/// length scales it (bound_test.h). The axis matrix of an oriented box is R(rotation) with column k
/// multiplied by half extent k. Tests are plain values filled by their users, built on the stack or on
/// the temporary allocator; they own nothing and ignore the handle they are given. Every comparison is
/// strict where a box only touching the region could go either way, as each test says. Nothing here
/// allocates, reports or fails; non-finite input gives whatever IEEE comparisons give (false, mostly).
#pragma once

#include <span>

#include "eng/interf/bound_test.h"
#include "util/math/mat3x3.h"
#include "util/math/mat4x4.h"
#include "util/math/quat.h"
#include "util/math/vec.h"
#include "util/mem/mem_stack_array.h"

/// The list of bound tests that a job context or a job carries.
using v3d_CEngBoundTestList = v3d_CUtilMemStackArray<v3d_CEngBoundTest*>;

/// True when the point lies strictly inside the box (a point on a face is outside). Oriented boxes are
/// judged through their enclosing axis-aligned box.
class v3d_CEngUtilBoundTestPoint : public v3d_CEngBoundTest {
public:
    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;

    v3d_CUtilVec3<float> point;
};

/// True when a box overlaps the test's box (touching is no overlap) and is large enough: its squared
/// half diagonal reaches the minimum size squared and the squared distance between the centres times
/// the size ratio squared. Oriented boxes are judged through their enclosing axis-aligned box.
class v3d_CEngUtilBoundTestBox : public v3d_CEngBoundTest {
public:
    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;

    v3d_CUtilVec3<float> centre;
    v3d_CUtilVec3<float> halfExtents;
    float minSize = 0;
    float sizeRatio = 0;
};

/// A box carried into clip space by the matrix: true when it is not wholly beyond one of the planes
/// |x_a| = clip scale a · w (`v3d_EngBoxInClipSpace`) and reaches the size scales on some axis
/// (`v3d_EngBoxExceedsMatrix`). The frustum test of a view is this test with the view-projection matrix.
class v3d_CEngUtilBoundTestMap : public v3d_CEngBoundTest {
public:
    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;

    /// World to clip space, rows x, y, z and w.
    v3d_CUtilMat4x4<float> matrix;
    v3d_CUtilVec3<float> clipScales;
    v3d_CUtilVec3<float> sizeScales;
};

/// True when some part of the box lies beyond the plane n · x = distance on the side n points to (a box
/// that only reaches the plane is rejected).
class v3d_CEngUtilBoundTestPlane : public v3d_CEngBoundTest {
public:
    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;

    v3d_CUtilVec3<float> normal;
    float distance = 0;
};

/// True when every test passes, in order, stopping at the first that fails; null entries are skipped.
bool EngUtil_BoundTestsBox(std::span<v3d_CEngBoundTest* const> tests, v3d_EngTreeHandle handle,
                           const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& halfExtents);
bool EngUtil_BoundTestsOrientedBox(std::span<v3d_CEngBoundTest* const> tests, v3d_EngTreeHandle handle,
                                   const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                                   const v3d_CUtilVec3<float>& halfExtents);
/// The same over a list; false for a null list.
bool EngUtil_BoundTestListBox(const v3d_CEngBoundTestList* list, v3d_EngTreeHandle handle,
                              const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& halfExtents);
bool EngUtil_BoundTestListOrientedBox(const v3d_CEngBoundTestList* list, v3d_EngTreeHandle handle,
                                      const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                                      const v3d_CUtilVec3<float>& halfExtents);

/// The half extents of the axis-aligned box around an axis matrix: the sums of the absolute values of
/// its rows.
v3d_CUtilVec3<float> EngUtil_BoxExtentsOfMatrix3(const v3d_CUtilMat3x3<float>& axes);
/// R(rotation) with column k multiplied by half extent k.
v3d_CUtilMat3x3<float> EngUtil_BoxAxisMatrix(const v3d_CUtilQuat<float>& rotation,
                                             const v3d_CUtilVec3<float>& halfExtents);
/// The matrix times the transform of the unit cube onto the box with the given axis matrix and centre:
/// its columns are the half axes and the centre, carried by the matrix.
v3d_CUtilMat4x4<float> EngUtil_MapBox(const v3d_CUtilMat4x4<float>& matrix, const v3d_CUtilMat3x3<float>& axes,
                                      const v3d_CUtilVec3<float>& centre);
/// True for a matrix of finite values whose bottom row is 0, 0, 0, 1: a map that keeps w at 1.
bool EngUtil_IsFiniteAffine(const v3d_CUtilMat4x4<float>& matrix);
/// `v3d_EngBoxInClipSpace(b, clipScales) && v3d_EngBoxExceedsMatrix(b, sizeScales)` for
/// b = `EngUtil_MapBox(matrix, axes, centre)`, with the same answer in every case, for a matrix that
/// `EngUtil_IsFiniteAffine` accepts and finite scales (the caller checks those once for many boxes).
/// It leaves out the terms that the bottom row makes zero, which a tree walk would otherwise compute
/// for every box it meets; a box with a value that is not finite takes the general tests.
bool EngUtil_AffineMappedBoxPasses(const v3d_CUtilMat4x4<float>& matrix, const v3d_CUtilMat3x3<float>& axes,
                                   const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& clipScales,
                                   const v3d_CUtilVec3<float>& sizeScales);

/// The same for the box along the world axes with the given half extents (the axis matrix with them on
/// its diagonal), with the same answer in every case and a third of the products.
bool EngUtil_AffineMappedAxisBoxPasses(const v3d_CUtilMat4x4<float>& matrix, const v3d_CUtilVec3<float>& halfExtents,
                                       const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& clipScales,
                                       const v3d_CUtilVec3<float>& sizeScales);

/// The squared distance from p to the oriented box, measured in the box's frame, divided by the squared
/// length n of the rotation (which carries a scale): 0 inside the box.
float EngUtil_LightDistFactor(const v3d_CUtilVec3<float>& p, const v3d_CUtilVec3<float>& centre,
                              const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents);
/// Whether a light at p with the given range reaches the oriented box: false when the squared distance
/// in the box's frame reaches (range / n)²; otherwise, with a matrix, whether the box passes the clip test
/// of that matrix at clip scales (1, 1, 1); true without one.
bool EngUtil_LightInfluence(const v3d_CUtilVec3<float>& p, float range, const v3d_CUtilMat4x4<float>* matrix,
                            const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                            const v3d_CUtilVec3<float>& halfExtents);
