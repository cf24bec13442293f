/*
 * Decides whether boxes may matter to a region by reducing each box to a reach along some axis or
 * normal and comparing that reach with an offset. Point and box tests replace an oriented box by
 * its enclosing axis-aligned one, while map and plane tests work on its true half axes. The list
 * helpers chain such tests and stop at the first refusal. The affine functions answer as the map
 * test does but work row by row without building the mapped matrix, so a change to one path must
 * be mirrored in the other. No state is kept between calls.
 */
#include "eng/interf/bound_test_std.h"

#include <algorithm>
#include <cmath>

#include "eng/interf/render_math.h"

namespace {

// The enclosing box is never smaller than the oriented one, so tests built on it may accept a near
// miss but do not lose an overlap. A cube with half extents 1 turned 45 degrees about z gives
// about (1.41, 1.41, 1).
v3d_CUtilVec3<float> EnclosingHalfExtents(const v3d_CUtilQuat<float>& rotation,
                                          const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_BoxExtentsOfMatrix3(EngUtil_BoxAxisMatrix(rotation, halfExtents));
}

// The clamped offset of p from the box in the box's own frame.
v3d_CUtilVec3<float> LightGap(const v3d_CUtilVec3<float>& p, const v3d_CUtilVec3<float>& centre,
                              const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) {
    // The inverse rotation also undoes the scale, so the offset can be compared with the unscaled
    // half extents. A local offset of (3, 0.5, -2) against half extents (1, 1, 1) leaves (2, 0,
    // 1); a point inside leaves zero on each axis.
    const v3d_CUtilVec3<float> o = rotation.ToInverseMatrix3().Mul(p - centre);
    return {std::max(0.0f, std::fabs(o.x) - halfExtents.x), std::max(0.0f, std::fabs(o.y) - halfExtents.y),
            std::max(0.0f, std::fabs(o.z) - halfExtents.z)};
}

// Row i of a box's clip test under an affine matrix, from the absolute values of its half axes carried
// by the matrix into that row: false when the box lies wholly beyond one of the row's planes.
bool MappedRowInClip(const v3d_CUtilMat4x4<float>& matrix, int i, const float (&column)[3],
                     const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& clipScales) {
    // The translation is added without a weight because w stays 1 under an affine matrix, which
    // also puts the clip planes at plus and minus the clip scale.
    const float mappedCentre =
        matrix.At(i, 0) * centre.x + matrix.At(i, 1) * centre.y + matrix.At(i, 2) * centre.z + matrix.At(i, 3);
    for (const float sign : {1.0f, -1.0f}) {
        // Sign 1 checks the plane at minus the scale, sign -1 the one at plus the scale. With
        // scale 1, mapped centre 3 and half axes summing to 1.5, the second pass gives 1 - 3 + 1.5
        // = -0.5, so the box is out; a sum of 2 gives 0 and is out too.
        float largest = clipScales[i] + sign * mappedCentre;
        // The terms are added one at a time, since summing them beforehand could round differently
        // from the general test.
        for (const float v : column) largest += v;
        if (largest <= 0) return false;
    }
    return true;
}

// One axis of sufficient size is enough. The extents are sums of absolute values, so a size scale
// of 0 on some axis lets finite boxes of any size through.
bool ExtentsReachSizes(const float (&extents)[3], const v3d_CUtilVec3<float>& sizeScales) {
    for (int i = 0; i < 3; ++i) {
        if (extents[i] >= sizeScales[i]) return true;
    }
    return false;
}

}  // namespace

bool v3d_CEngUtilBoundTestPoint::TestBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                         const v3d_CUtilVec3<float>& halfExtents) {
    for (int a = 0; a < 3; ++a) {
        // The negated comparison also rejects NaN, and a box with a zero half extent contains no
        // point.
        if (!(std::fabs(point[a] - centre[a]) < halfExtents[a])) return false;
    }
    return true;
}

bool v3d_CEngUtilBoundTestPoint::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                                 const v3d_CUtilQuat<float>& rotation,
                                                 const v3d_CUtilVec3<float>& halfExtents) {
    return TestBox(handle, centre, EnclosingHalfExtents(rotation, halfExtents));
}

bool v3d_CEngUtilBoundTestBox::TestBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& c,
                                       const v3d_CUtilVec3<float>& h) {
    for (int a = 0; a < 3; ++a) {
        // Boxes overlap only if they do so on all three axes: centres 3 apart with half extents 1
        // and 2 merely touch and are rejected.
        if (!(std::fabs(c[a] - centre[a]) < halfExtents[a] + h[a])) return false;
    }
    const float s = h.GetSquaredLength();
    const float d2 = (c - centre).GetSquaredLength();
    // Everything is compared squared, which avoids roots. Half extents (1, 2, 2) give s = 9; with
    // ratio 0.5 the box passes at distance 6 (36 * 0.25 = 9) and fails at 8 (16). The default
    // zeros switch both size conditions off.
    return s >= minSize * minSize && s >= d2 * (sizeRatio * sizeRatio);
}

bool v3d_CEngUtilBoundTestBox::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& c,
                                               const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& h) {
    // The enlarged extents also enter the size conditions, so a unit cube turned 45 degrees counts
    // with s = 5 instead of 3.
    return TestBox(handle, c, EnclosingHalfExtents(rotation, h));
}

bool v3d_CEngUtilBoundTestMap::TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                       const v3d_CUtilVec3<float>& halfExtents) {
    return TestOrientedBox(handle, centre, v3d_CUtilQuat<float>::Identity(), halfExtents);
}

bool v3d_CEngUtilBoundTestMap::TestOrientedBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                               const v3d_CUtilQuat<float>& rotation,
                                               const v3d_CUtilVec3<float>& halfExtents) {
    // Both checks read the same mapped box, whose first three columns are the half axes and whose
    // fourth is the centre.
    const v3d_CUtilMat4x4<float> b = EngUtil_MapBox(matrix, EngUtil_BoxAxisMatrix(rotation, halfExtents), centre);
    return v3d_EngBoxInClipSpace(b, clipScales) && v3d_EngBoxExceedsMatrix(b, sizeScales);
}

bool v3d_CEngUtilBoundTestPlane::TestBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& c,
                                         const v3d_CUtilVec3<float>& h) {
    // The radius is the box's reach from its centre along the normal. Radius, dot product and
    // distance scale alike, so the normal need not have unit length as long as the distance is
    // given in the same scale.
    const float radius = std::fabs(normal.x * h.x) + std::fabs(normal.y * h.y) + std::fabs(normal.z * h.z);
    return radius + normal.Dot(c) > distance;
}

bool v3d_CEngUtilBoundTestPlane::TestOrientedBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& c,
                                                 const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& h) {
    // Projecting the real half axes is tighter than using the enclosing box. For a unit cube
    // turned 45 degrees about z and the normal (0.71, 0.71, 0), the radius is 1, where the
    // enclosing box would give 2.
    const v3d_CUtilMat3x3<float> axes = EngUtil_BoxAxisMatrix(rotation, h);
    float radius = 0;
    for (int k = 0; k < 3; ++k) {
        radius += std::fabs(normal.x * axes.At(0, k) + normal.y * axes.At(1, k) + normal.z * axes.At(2, k));
    }
    return radius + normal.Dot(c) > distance;
}

// An empty span passes the box, as does one holding nothing but null entries.
bool EngUtil_BoundTestsBox(std::span<v3d_CEngBoundTest* const> tests, v3d_EngTreeHandle handle,
                           const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& halfExtents) {
    for (v3d_CEngBoundTest* test : tests) {
        if (test != nullptr && !test->TestBox(handle, centre, halfExtents)) return false;
    }
    return true;
}

bool EngUtil_BoundTestsOrientedBox(std::span<v3d_CEngBoundTest* const> tests, v3d_EngTreeHandle handle,
                                   const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                                   const v3d_CUtilVec3<float>& halfExtents) {
    for (v3d_CEngBoundTest* test : tests) {
        if (test != nullptr && !test->TestOrientedBox(handle, centre, rotation, halfExtents)) return false;
    }
    return true;
}

// A missing list rejects the box while an empty one accepts it, so the two are not interchangeable
// for callers.
bool EngUtil_BoundTestListBox(const v3d_CEngBoundTestList* list, v3d_EngTreeHandle handle,
                              const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& halfExtents) {
    return list != nullptr && EngUtil_BoundTestsBox(*list, handle, centre, halfExtents);
}

bool EngUtil_BoundTestListOrientedBox(const v3d_CEngBoundTestList* list, v3d_EngTreeHandle handle,
                                      const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                                      const v3d_CUtilVec3<float>& halfExtents) {
    return list != nullptr && EngUtil_BoundTestsOrientedBox(*list, handle, centre, rotation, halfExtents);
}

// A corner is the sum of the three columns, each with either sign; the farthest corner along an
// axis takes the signs that make all terms of that row positive, hence the absolute values.
v3d_CUtilVec3<float> EngUtil_BoxExtentsOfMatrix3(const v3d_CUtilMat3x3<float>& m) {
    v3d_CUtilVec3<float> out;
    out.x = std::fabs(m.At(0, 0)) + std::fabs(m.At(0, 1)) + std::fabs(m.At(0, 2));
    out.y = std::fabs(m.At(1, 0)) + std::fabs(m.At(1, 1)) + std::fabs(m.At(1, 2));
    out.z = std::fabs(m.At(2, 0)) + std::fabs(m.At(2, 1)) + std::fabs(m.At(2, 2));
    return out;
}

v3d_CUtilMat3x3<float> EngUtil_BoxAxisMatrix(const v3d_CUtilQuat<float>& rotation,
                                             const v3d_CUtilVec3<float>& halfExtents) {
    v3d_CUtilMat3x3<float> m = rotation.ToMatrix3();
    for (int r = 0; r < 3; ++r) {
        // Scaling by column lengthens the box's own axes; scaling by row would stretch the rotated
        // box along the world axes instead.
        for (int k = 0; k < 3; ++k) m.At(r, k) *= halfExtents[k];
    }
    return m;
}

v3d_CUtilMat4x4<float> EngUtil_MapBox(const v3d_CUtilMat4x4<float>& matrix, const v3d_CUtilMat3x3<float>& axes,
                                      const v3d_CUtilVec3<float>& centre) {
    return matrix.Mul(v3d_CUtilMat4x4<float>::Assemble(axes, centre, {0, 0, 0}, 1));
}

bool EngUtil_IsFiniteAffine(const v3d_CUtilMat4x4<float>& matrix) {
    for (const float v : matrix.m) {
        if (!v3d_UtilIsFinite(v)) return false;
    }
    // The comparison is exact because the shortcuts drop these terms entirely; even a tiny entry
    // here would change w and with it the answer.
    return matrix.At(3, 0) == 0 && matrix.At(3, 1) == 0 && matrix.At(3, 2) == 0 && matrix.At(3, 3) == 1;
}

bool EngUtil_AffineMappedBoxPasses(const v3d_CUtilMat4x4<float>& matrix, const v3d_CUtilMat3x3<float>& axes,
                                   const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& clipScales,
                                   const v3d_CUtilVec3<float>& sizeScales) {
    bool finite = centre.IsFinite();
    for (const float v : axes.m) finite = finite && v3d_UtilIsFinite(v);
    // A zero times an infinity or NaN is NaN, not zero, so the terms left out below would matter
    // for such a box.
    if (!finite) {
        const v3d_CUtilMat4x4<float> b = EngUtil_MapBox(matrix, axes, centre);
        return v3d_EngBoxInClipSpace(b, clipScales) && v3d_EngBoxExceedsMatrix(b, sizeScales);
    }
    // With finite values, the mapped box's bottom row comes out as zeros and a 1, and every product
    // with a zero is a zero that adds nothing but possibly its sign, which the absolute values drop. So
    // each sum below is the general tests' sum with those terms left out, added in the same order.
    float extents[3];
    for (int i = 0; i < 3; ++i) {
        float column[3];
        for (int j = 0; j < 3; ++j) {
            const float mapped =
                matrix.At(i, 0) * axes.At(0, j) + matrix.At(i, 1) * axes.At(1, j) + matrix.At(i, 2) * axes.At(2, j);
            column[j] = std::fabs(mapped);
        }
        // Leaving at the first row that fails saves the products of the remaining rows. The size
        // check has to wait, as any of the three extents may satisfy it.
        if (!MappedRowInClip(matrix, i, column, centre, clipScales)) return false;
        extents[i] = column[0] + column[1] + column[2];
    }
    return ExtentsReachSizes(extents, sizeScales);
}

bool EngUtil_AffineMappedAxisBoxPasses(const v3d_CUtilMat4x4<float>& matrix, const v3d_CUtilVec3<float>& halfExtents,
                                       const v3d_CUtilVec3<float>& centre, const v3d_CUtilVec3<float>& clipScales,
                                       const v3d_CUtilVec3<float>& sizeScales) {
    const v3d_CUtilMat3x3<float> axes{{halfExtents.x, 0, 0, 0, halfExtents.y, 0, 0, 0, halfExtents.z}};
    // The diagonal matrix is needed just for this detour, where the callee finds the same
    // non-finite value and runs the general tests.
    if (!centre.IsFinite() || !halfExtents.IsFinite())
        return EngUtil_AffineMappedBoxPasses(matrix, axes, centre, clipScales, sizeScales);
    // Each sum of the general form has one product with a half extent and two zeros, which leave it as
    // that product once the sign is dropped.
    float extents[3];
    for (int i = 0; i < 3; ++i) {
        float column[3];
        for (int j = 0; j < 3; ++j) column[j] = std::fabs(matrix.At(i, j) * halfExtents[j]);
        if (!MappedRowInClip(matrix, i, column, centre, clipScales)) return false;
        extents[i] = column[0] + column[1] + column[2];
    }
    return ExtentsReachSizes(extents, sizeScales);
}

float EngUtil_LightDistFactor(const v3d_CUtilVec3<float>& p, const v3d_CUtilVec3<float>& centre,
                              const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) {
    // With a gap of (2, 0, 1) and a squared rotation length of 2 the result is 5 / 2 = 2.5.
    return LightGap(p, centre, rotation, halfExtents).GetSquaredLength() / rotation.GetSquaredLength();
}

bool EngUtil_LightInfluence(const v3d_CUtilVec3<float>& p, float range, const v3d_CUtilMat4x4<float>* matrix,
                            const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                            const v3d_CUtilVec3<float>& halfExtents) {
    const float n = rotation.GetSquaredLength();
    // The gap is measured in the box's frame, where lengths are smaller by the factor n, so the
    // range is brought into that frame as well. Range 6 with n = 2 gives a reach of 3, and a
    // squared gap of 9 is already out of reach.
    const float reach = range / n;
    if (LightGap(p, centre, rotation, halfExtents).GetSquaredLength() >= reach * reach) return false;
    if (matrix == nullptr) return true;
    const v3d_CUtilMat4x4<float> b = EngUtil_MapBox(*matrix, EngUtil_BoxAxisMatrix(rotation, halfExtents), centre);
    // The matrix may be a perspective one, so the general clip test is used. No size check
    // follows: a small box is still influenced by the light.
    return v3d_EngBoxInClipSpace(b, {1, 1, 1});
}
