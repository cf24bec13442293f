/// A test of boxes against a region (frustum, clip plane, light volume, visibility cell): the
/// enumerations ask it which nodes and objects of the spatial tree may matter.
///
/// Boxes are centre and half extents, in world space; an oriented box adds the rotation (a quaternion
/// whose squared length scales the box) that carries its local axes into the world. The handle names the
/// tree node or entry being tested and is passed through unchanged; tests may ignore it. A test may
/// answer true for boxes that only nearly touch the region, never false for one that overlaps it.
/// Ownership: tests live on the temporary allocator of a render or query and get no destructor call
/// there, so they must own nothing.
#pragma once

#include <cstdint>

#include "util/math/quat.h"
#include "util/math/vec.h"

/// A node's or entry's handle in the tree's handle pool; the same for every call about one of them.
using v3d_EngTreeHandle = std::uint32_t;

class v3d_CEngBoundTest {
public:
    virtual ~v3d_CEngBoundTest() = default;
    virtual bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilVec3<float>& halfExtents) = 0;
    virtual bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                 const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) = 0;
};
