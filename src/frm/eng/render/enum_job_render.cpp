/*
 * Answers the scene walk's questions about boxes and enlists the render jobs of the instances it
 * reaches. Two switches fixed in the constructor, m_visibTest and m_strict, decide how boxes are
 * judged. With visibility tests on, a take call draws a probe and returns its id, which an accept
 * call later uses to ask the driver; id 0 stands for no probe and is accepted. Probes and enlisted
 * jobs use the same driver, so a probe also resets the running value the jobs pass along.
 */
#include "frm/eng/render/enum_job_render.h"

#include <algorithm>
#include <cmath>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/bound_test_std.h"
#include "eng/interf/render_stat.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/render_jobs.h"
#include "frm/eng/render/render_util.h"

namespace {

float SquaredDistanceToBox(const v3d_CUtilVec3<float>& p, const v3d_CUtilVec3<float>& c,
                           const v3d_CUtilVec3<float>& h) {
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        // Per axis this is the distance outside the box, 0 within it: a point at 5 and a box
        // centred at 0 with half extent 2 give 3, adding 9 to the sum. A point inside the box gets
        // 0 in total. The half extent's sign does not matter.
        const float d = std::max(0.0f, std::fabs(p[i] - c[i]) - std::fabs(h[i]));
        sum += d * d;
    }
    return sum;
}

}  // namespace

v3d_CEngUtilEnumJobRender::v3d_CEngUtilEnumJobRender(v3d_CEngRenderJobCtx& jobCtx, bool early, std::uint32_t selector,
                                                     v3d_CEngRenderList& list)
    : m_selector(selector),
      m_method(static_cast<std::uint32_t>(early ? v3d_EngKind::PaintEarly : v3d_EngKind::PaintMain)),
      m_list(list),
      m_access(EngUtil_JobCtxAccess(jobCtx)),
      m_gfx(jobCtx.gfx),
      m_jobCtx(jobCtx),
      m_view(*jobCtx.view),
      m_frame(jobCtx.frame) {
    const std::uint32_t flags = m_view.debugFlags;
    // The frame's own switch is not part of this flag but is tested in the take calls. A frame
    // with it off therefore issues no probes, though boxes still get distance priorities.
    m_visibTest = !early && v3d_EngHasViewFlag(flags, v3d_EngViewFlag::VisibTest) &&
                  (jobCtx.capFlags & static_cast<std::uint32_t>(v3d_DrvGfxCap::VisibTest)) != 0;
    m_strict = !early && v3d_EngHasViewFlag(flags, v3d_EngViewFlag::StrictVisib);
}

float v3d_CEngUtilEnumJobRender::GetBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                                const v3d_CUtilVec3<float>& halfExtents) {
    return m_visibTest ? SquaredDistanceToBox(m_view.testPoint, centre, halfExtents) : 0.0f;
}

float v3d_CEngUtilEnumJobRender::GetOrientedBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                                        const v3d_CUtilQuat<float>& rotation,
                                                        const v3d_CUtilVec3<float>& halfExtents) {
    if (!m_visibTest) return 0.0f;
    // SquaredDistanceToBox knows no rotation, so the turned box is first reduced to extents along
    // the axes.
    const v3d_CUtilVec3<float> extents = EngUtil_BoxExtentsOfMatrix3(EngUtil_BoxAxisMatrix(rotation, halfExtents));
    return SquaredDistanceToBox(m_view.testPoint, centre, extents);
}

bool v3d_CEngUtilEnumJobRender::TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                        const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_BoundTestsBox(m_jobCtx.boundTests, handle, centre, halfExtents);
}

bool v3d_CEngUtilEnumJobRender::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                                const v3d_CUtilQuat<float>& rotation,
                                                const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_BoundTestsOrientedBox(m_jobCtx.boundTests, handle, centre, rotation, halfExtents);
}

int v3d_CEngUtilEnumJobRender::TakeBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                       const v3d_CUtilVec3<float>& halfExtents) {
    if (!m_visibTest || m_frame == nullptr || !m_frame->visibTests) return 0;
    // The identity rotation lets upright boxes share the probe path of the oriented ones.
    return IssueVisibTest(centre, v3d_CUtilQuat<float>::Identity(), halfExtents);
}

int v3d_CEngUtilEnumJobRender::TakeOrientedBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                               const v3d_CUtilQuat<float>& rotation,
                                               const v3d_CUtilVec3<float>& halfExtents) {
    if (!m_visibTest || m_frame == nullptr || !m_frame->visibTests) return 0;
    return IssueVisibTest(centre, rotation, halfExtents);
}

bool v3d_CEngUtilEnumJobRender::AcceptObj(int testId) {
    // Strict mode does not poll here; the result is left to AcceptObjEx, which hands m_strict to
    // the driver. Negative ids pass here too, but AcceptObjEx turns them down.
    if (m_strict || testId < 1) return true;
    const bool result = m_gfx->PollVisibTest(testId);
    if (m_view.stat != nullptr) ++m_view.stat->counters.visexamine;
    return result;
}

bool v3d_CEngUtilEnumJobRender::AcceptObjEx(int testId) {
    if (testId == 0) return true;
    if (testId < 0) return false;
    v3d_CEngRenderStat* stat = m_view.stat;
    // This poll serves the statistics only. It must precede the fetch below, so that it counts the
    // results that were ready before they were asked for.
    if (stat != nullptr && m_gfx->PollVisibTest(testId)) ++stat->counters.visavail;
    const bool result = m_gfx->GetVisibTestResult(testId, m_strict);
    if (stat != nullptr) {
        ++stat->counters.visct;
        if (!result) ++stat->counters.visfail;
    }
    return result;
}

void v3d_CEngUtilEnumJobRender::ProcessInst(int instId) {
    // An instance at the hidden position is left out entirely: it adds no bound tests and enlists
    // no job.
    if (m_access == nullptr || m_access->GetInstPos(instId) == m_view.hiddenPosId) return;
    // The instance gets the shared list of bound tests, to which a cell can append its own.
    // TestBox and TestOrientedBox read the same list, so boxes tested afterwards are judged by the
    // additions as well.
    m_access->GetInstVisibTest(instId, m_view.eyePoint, m_jobCtx.boundTests);
    v3d_CEngRenderJob* job = EngUtil_GetRenderJob(m_jobCtx, instId);
    // The value returned for one job goes into the next call, until a probe sets it back to null.
    m_value = EngUtil_EnlistJob(&m_list, job, m_method, m_selector, true, m_value);
}

int v3d_CEngUtilEnumJobRender::IssueVisibTest(const v3d_CUtilVec3<float>& centre, const v3d_CUtilQuat<float>& rotation,
                                              const v3d_CUtilVec3<float>& halfExtents) {
    if (m_view.camera.IsAllZero()) return 0;
    const v3d_CUtilTranslQuat<float>& toCamera = m_jobCtx.invCamera;
    // The box is moved into camera space, where the near plane test and the drawing both take
    // place.
    const v3d_CUtilVec3<float> c = toCamera.TransformPoint(centre);
    const v3d_CUtilMat3x3<float> axes = EngUtil_BoxAxisMatrix(toCamera.q * rotation, halfExtents);
    // A box reaching the near plane would be clipped when drawn, so its probe could find nothing
    // although the contents are in sight. Returning 0 makes the accept calls pass it.
    if (!EngUtil_BoxOutsidePlane(m_view.proj, c, axes)) return 0;
    SetProbeState();
    m_gfx->BeginVisibTest();
    // The axes already carry the half extents, so this one matrix holds the box's size, rotation
    // and position.
    EngUtil_PaintBoxOutline(m_jobCtx, v3d_CUtilMat4x4<float>::Assemble(axes, c, {}, 1));
    return m_gfx->EndVisibTest();
}

// Sets every state that could make the probe drop fragments for a reason other than depth, or
// leave a trace in the buffers.
void v3d_CEngUtilEnumJobRender::SetProbeState() {
    v3d_CDrvGfxEng& gfx = *m_gfx;
    // A mirrored view reverses the winding of the faces, so the culled side has to be swapped with
    // it.
    gfx.SetCullMode(m_view.mirrored ? v3d_DrvGfxCull::CounterClockwise : v3d_DrvGfxCull::Clockwise);
    gfx.ClearFog();
    // Zero and one: the probe leaves the colour buffer as it is.
    gfx.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    gfx.SetAlphaTest(v3d_DrvGfxCompare::Always, 0.0f);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    // The stencil comparison passes everywhere and all operations keep the stored value, so the
    // stencil neither affects the probe nor is changed by it.
    gfx.SetStencil(0, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, 0, keep, keep, keep, keep, keep, keep);
    gfx.SetDepthFunc(v3d_DrvGfxCompare::Less);
    // The probe is compared with the depth drawn so far but must not write its own, or the box
    // would hide the very objects it stands for.
    gfx.SetDepthWrite(false);
    gfx.SetDepthBias(0);
    gfx.ClearLights();
    gfx.SetProgParam({});
    gfx.ResetTex(0);
    // The next paint pass sets its whole state block again.
    m_value = nullptr;
}
