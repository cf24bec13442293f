/// The working state of one collision query: the elements gathered around the motion, the elements
/// already resolved in the current step, and the steps of the queries (nearest overlap, first hit,
/// depenetration, sweep, slide).
///
/// Lives on the caller's stack for one call; its arrays grow on the temporary allocator inside the
/// caller's frame. Triangles are kept with world corners, boxes as world centre and axis matrix.
#pragma once

#include "frm/eng/coll/frm_coll.h"

class v3d_CEngFrmCollQuState {
public:
    v3d_CEngFrmCollQuState(v3d_CUtilMemStack& stack, v3d_CEngFrmCollTouches& touches) noexcept
        : m_stack(stack), m_touches(touches) {}

    struct Filter {
        int row = -1;
        float precision = 0;
        int excluded[2] = {0, 0};
        int ilkMask = 0;
        int ilkValue = 0;
    };
    /// Gathers the triangles and boxes around the world box from lo to hi.
    void Gather(v3d_CEngAccessInt& query, const Filter& filter, const v3d_EngVec3f& lo, const v3d_EngVec3f& hi);

    struct Hit {
        v3d_EngVec3f normal;
        int element = -1;
        int posId = 0;
        int instId = 0;
        int material = 0;
    };
    /// The smallest overlap measure below 1 among the elements not yet used, or 1.
    float FindNearestOverlap(const v3d_EngVec3f& p, const v3d_CUtilMat3x3<float>& axes, Hit& hit) const;
    /// The earliest sweep time below 1 among the elements not yet used, or 1.
    float FindFirstHit(const v3d_EngVec3f& p, const v3d_CUtilMat3x3<float>& axes, const v3d_EngVec3f& motion,
                       bool ignoreDeparting, Hit& hit) const;

    /// Pushes p out of what the ellipsoid penetrates; answers the penetration left (0 when none is).
    float Depenetrate(v3d_EngVec3f& p, const v3d_CUtilMat3x3<float>& axes, float maxPush);
    bool SweepOnce(v3d_EngVec3f& start, const v3d_EngVec3f& end, const v3d_CUtilMat3x3<float>& axes, float margin);
    float SweepSlide(v3d_EngVec3f& start, v3d_EngVec3f& displacement, const v3d_EngVec3f& end,
                     const v3d_CUtilMat3x3<float>& axes, float margin, float maxPush);
    /// Adds a touch for everything the ellipsoid overlaps.
    void CollectTouches(const v3d_EngVec3f& p, const v3d_CUtilMat3x3<float>& axes);

    int GetTriangleCount() const noexcept { return m_tris.GetCount(); }
    int GetBoxCount() const noexcept { return m_quads.GetCount(); }

private:
    struct Tri {
        v3d_EngVec3f corners[3];
        int posId;
        int instId;
        int material;
    };
    struct Quad {
        v3d_EngVec3f centre;
        v3d_CUtilMat3x3<float> axes;
        int posId;
    };

    void GatherInsts(v3d_CEngAccessInt& query, const Filter& filter, const v3d_EngVec3f& centre,
                     const v3d_EngVec3f& half, v3d_CEngBoundTest& test);
    void GatherBoxes(v3d_CEngAccessInt& query, const Filter& filter, v3d_CEngBoundTest& test);
    bool IsUsed(int element) const;
    void MarkUsed(int element) { m_used.PushBack(m_stack, element); }
    void AddTouch(const Hit& hit);

    v3d_CUtilMemStack& m_stack;
    v3d_CEngFrmCollTouches& m_touches;
    v3d_CUtilMemStackArray<Tri> m_tris;
    v3d_CUtilMemStackArray<Quad> m_quads;
    v3d_CUtilMemStackArray<int> m_used;
};
