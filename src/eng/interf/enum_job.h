/// The callback of spatial enumerations: the tree walk asks it which kinds it wants, which boxes pass
/// and which objects it takes, and hands it every instance found.
///
/// Boxes are centre and half extents in world space (see bound_test.h). A ticket is a non-zero int
/// that `TakeBox` or `TakeOrientedBox` hands out for a box the job wants to judge itself, 0 for none;
/// the accept operations judge it. The walk calls `GetKindMask` once, then per node `TestBox`,
/// `TakeBox` (and `AcceptObjEx` for a ticket) and `VisitNode`, per entry the oriented forms and
/// `VisitEntry`, and `ProcessInst` per object found. The walk never calls the priorities or the plain
/// accepts; jobs still answer them. Jobs usually live on the caller's stack or temporary allocator;
/// the walk borrows them for the call and is re-entrant, so a job may start another enumeration.
#pragma once

#include <cstdint>

#include "eng/interf/bound_test.h"
#include "util/math/quat.h"
#include "util/math/vec.h"

class v3d_CEngEnumJob {
public:
    virtual ~v3d_CEngEnumJob() = default;
    /// Kind bits the job always wants, ORed into the walk's kind mask; none unless a job names some.
    virtual std::uint32_t GetKindMask() { return 0; }
    /// Larger first; the standard job answers 0.
    virtual float GetBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&) {
        return 0.0f;
    }
    virtual float GetOrientedBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>&, const v3d_CUtilQuat<float>&,
                                         const v3d_CUtilVec3<float>&) {
        return 0.0f;
    }
    virtual bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilVec3<float>& halfExtents) = 0;
    virtual bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                 const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) = 0;
    /// Jobs that judge every box by its test alone take none.
    virtual int TakeBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>&, const v3d_CUtilVec3<float>&) { return 0; }
    virtual int TakeOrientedBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>&, const v3d_CUtilQuat<float>&,
                                const v3d_CUtilVec3<float>&) {
        return 0;
    }
    virtual bool AcceptObj(int) { return true; }
    virtual bool AcceptOrientedObj(int) { return true; }
    virtual bool AcceptObjEx(int) { return true; }
    virtual bool AcceptOrientedObjEx(int) { return true; }
    virtual void VisitNode(v3d_EngTreeHandle) {}
    virtual void VisitEntry(v3d_EngTreeHandle) {}
    virtual void ProcessInst(int instId) = 0;
};
