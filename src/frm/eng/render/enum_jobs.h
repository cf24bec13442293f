/// The visibility and light enumeration jobs: standard jobs whose box tests grow during the walk, as the
/// visibility cells met on the way add what they hide from a viewer.
///
/// The visibility job collects the instances seen from a viewer point (position markers, activation,
/// entity search); it always wants the visibility-cell kind, and each instance it takes appends its
/// visibility test for the viewer to the job's own test list, so that everything found later is judged
/// by it too. The light job collects what a light reaches: boxes within its range (and, with a matrix,
/// inside that matrix's clip volume) that pass its own and the job context's tests.
///
/// Jobs live on the caller's stack for one walk; their test lists and output arrays grow on the given
/// temporary allocator (the query interface's, so that the cells' tests land in the same frame) inside
/// the frame the caller has open. Nothing reports.
#pragma once

#include <cstdint>

#include "eng/interf/access_int.h"
#include "eng/interf/bound_test_std.h"
#include "eng/interf/enum_job.h"
#include "eng/interf/render_job.h"
#include "util/mem/mem_stack.h"
#include "util/mem/mem_stack_array.h"

class v3d_CEngUtilEnumJobStdVisib : public v3d_CEngEnumJob {
public:
    /// ids may be null: the ids are then dropped.
    v3d_CEngUtilEnumJobStdVisib(v3d_CUtilMemStack& stack, v3d_CEngAccessInt& access, const v3d_CUtilVec3<float>& viewer,
                                v3d_CUtilMemStackArray<int>* ids) noexcept
        : m_stack(stack), m_access(access), m_viewer(viewer), m_ids(ids) {}

    std::uint32_t GetKindMask() override { return static_cast<std::uint32_t>(v3d_EngKind::VisibCell); }
    /// Larger boxes first: minus the largest half extent (scaled by the rotation's squared length).
    float GetBoxPriority(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilVec3<float>& halfExtents) override;
    float GetOrientedBoxPriority(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                 const v3d_CUtilQuat<float>& rotation,
                                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    void ProcessInst(int instId) override;

    /// Starts empty; the caller may add tests before the walk.
    v3d_CEngBoundTestList& GetTests() noexcept { return m_tests; }

private:
    v3d_CUtilMemStack& m_stack;
    v3d_CEngAccessInt& m_access;
    v3d_CUtilVec3<float> m_viewer;
    v3d_CEngBoundTestList m_tests;
    v3d_CUtilMemStackArray<int>* m_ids;
};

class v3d_CEngUtilEnumJobStdLight : public v3d_CEngEnumJob {
public:
    /// matrix may be null (no clip volume); visited and ids may be null. With collectVisib each
    /// instance taken adds its visibility test for a viewer at the light.
    v3d_CEngUtilEnumJobStdLight(v3d_CEngRenderJobCtx& jobCtx, const v3d_CUtilVec3<float>& centre, float radius,
                                const v3d_CUtilMat4x4<float>* matrix, bool collectVisib,
                                v3d_CUtilMemStackArray<v3d_EngTreeHandle>* visited,
                                v3d_CUtilMemStackArray<int>* ids) noexcept;

    /// `EngUtil_LightDistFactor` of the light centre and the box.
    float GetBoxPriority(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilVec3<float>& halfExtents) override;
    float GetOrientedBoxPriority(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                 const v3d_CUtilQuat<float>& rotation,
                                 const v3d_CUtilVec3<float>& halfExtents) override;
    /// The light's influence, then its own tests, then the job context's.
    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    /// The handles of the nodes and entries entered, in walk order.
    void VisitNode(v3d_EngTreeHandle handle) override;
    void VisitEntry(v3d_EngTreeHandle handle) override;
    void ProcessInst(int instId) override;

    v3d_CEngBoundTestList& GetTests() noexcept { return m_tests; }

private:
    v3d_CEngRenderJobCtx& m_jobCtx;
    v3d_CUtilVec3<float> m_centre;
    float m_radius;
    const v3d_CUtilMat4x4<float>* m_matrix;
    bool m_collectVisib;
    v3d_CEngBoundTestList m_tests;
    v3d_CUtilMemStackArray<v3d_EngTreeHandle>* m_visited;
    v3d_CUtilMemStackArray<int>* m_ids;
};
