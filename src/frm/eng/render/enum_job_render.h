/// The render enumeration job: the walk over the scene that turns every instance in view into its render
/// job and lets the job's shader job enlist its passes into the render list.
///
/// A box passes when every bound test of the job context passes (the frustum, the clip plane and the
/// visibility tests that cells met on the way append). Instances standing at the view's hidden position
/// are skipped. In a main collection with "visibtest", a driver offering visibility tests and a frame
/// that switches them on, each box the walk offers is first drawn as an invisible probe, and the
/// walk's accept calls judge it by the probe's result; statistics count the probes. A box that cannot be
/// probed (no camera, not wholly in front of the near plane) counts as visible.
///
/// The job lives on the stack of one collection of one job context and borrows the job context, its
/// view and frame, and the list it fills. The running value threaded through the enlisted jobs is read
/// back after the walk. Nothing reports.
#pragma once

#include <cstdint>

#include "eng/interf/access_int.h"
#include "eng/interf/enum_job.h"
#include "eng/interf/render_ctx.h"
#include "eng/interf/render_job.h"

class v3d_CEngUtilEnumJobRender : public v3d_CEngEnumJob {
public:
    /// The job context must have a view, a driver and a query interface.
    v3d_CEngUtilEnumJobRender(v3d_CEngRenderJobCtx& jobCtx, bool early, std::uint32_t selector,
                              v3d_CEngRenderList& list);

    std::uint32_t GetKindMask() override { return static_cast<std::uint32_t>(v3d_EngKind::VisibCell); }
    /// With visibility tests, the squared distance from the view's test point to the box; else 0.
    float GetBoxPriority(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilVec3<float>& halfExtents) override;
    float GetOrientedBoxPriority(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                 const v3d_CUtilQuat<float>& rotation,
                                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                 const v3d_CUtilVec3<float>& halfExtents) override;
    bool TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                         const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    /// The id of the box's visibility test, 0 when none is issued.
    int TakeBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                const v3d_CUtilVec3<float>& halfExtents) override;
    int TakeOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                        const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) override;
    bool AcceptObj(int testId) override;
    bool AcceptOrientedObj(int testId) override { return AcceptObj(testId); }
    bool AcceptObjEx(int testId) override;
    bool AcceptOrientedObjEx(int testId) override { return AcceptObjEx(testId); }
    void ProcessInst(int instId) override;

    v3d_EngPerformValue GetValue() const noexcept { return m_value; }
    std::uint32_t GetMethod() const noexcept { return m_method; }

private:
    int IssueVisibTest(const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                       const v3d_CUtilVec3<float>& halfExtents);
    void SetProbeState();

    std::uint32_t m_selector;
    std::uint32_t m_method;
    v3d_CEngRenderList& m_list;
    v3d_CEngAccessInt* m_access;
    v3d_CDrvGfxEng* m_gfx;
    v3d_EngPerformValue m_value = nullptr;
    v3d_CEngRenderJobCtx& m_jobCtx;
    const v3d_CEngViewRec& m_view;
    v3d_CEngRenderFrame* m_frame;
    bool m_visibTest;
    bool m_strict;
};
