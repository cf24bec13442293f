/*
 * Picks, for one light, the objects whose shadow volumes matter and the objects it paints, as
 * callbacks of a walk over bounding boxes. Both jobs filter a box in TestOrientedBox, may issue an
 * occlusion query for it in TakeOrientedBox, judge the resulting ticket in AcceptObj and
 * AcceptObjEx, and handle the instance in ProcessInst. The volume job performs its mark entries at
 * once and remembers the instances until Unmark; the paint job only gathers entries, which Paint
 * performs later. Ticket 0 stands for a box without a query, a negative one for a box to drop.
 */
#include "eng/shvol/shvol_enum_jobs.h"

#include "drv/interf/gfx_eng.h"

#include <cmath>
#include <limits>

#include "eng/interf/render_ctx.h"
#include "eng/interf/render_stat.h"
#include "eng/shvol/shvol_geom.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_jobs.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_util.h"
#include "util/math/quat_convert.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Quat = v3d_CUtilQuat<float>;
using Cmp = v3d_DrvGfxCompare;
using Op = v3d_DrvGfxStencilOp;

constexpr std::uint32_t kPaintMain = std::uint32_t(v3d_EngKind::PaintMain);

// The states of an occlusion probe that leaves colour and depth alone.
void ProbeStates(v3d_CDrvGfxEng& gfx) {
    gfx.ClearFog();
    gfx.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    gfx.SetAlphaTest(Cmp::Always, 0);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetDepthWrite(false);
    gfx.SetDepthBias(0);
    gfx.ClearLights();
    gfx.SetProgParam({});
    gfx.ResetTex(0);
}

}  // namespace

// Hands the value returned by one entry to the next and skips the light's own job. For the entries
// A, light, B, B receives what A returned and its result is the one handed back; an empty list
// returns the value unchanged. The entries run with the light's parameters, not with those of
// their own jobs.
v3d_EngPerformValue ShVol_PerformForLight(std::span<const v3d_CEngRenderPass> entries, v3d_CEngRenderJob* lightJob,
                                          v3d_EngPerformValue value) {
    for (const v3d_CEngRenderPass& entry : entries) {
        if (entry.job != lightJob) value = EngUtil_PerformWithParams(entry, lightJob->params, value);
    }
    return value;
}

v3d_CEngShVolEnumJobBase::v3d_CEngShVolEnumJobBase(const v3d_CEngShVolLightView& light, bool lightWantsQueries)
    : m_light(light) {
    const v3d_CEngRenderJobCtx& jobCtx = *light.jobCtx;
    const std::uint32_t flags = jobCtx.view != nullptr ? jobCtx.view->debugFlags : 0;
    // Queries need the light's wish, a device, the view's flag, the device capability and the
    // frame's consent together. Without a view the flags are 0. When this is false, both
    // TakeOrientedBox versions return 0 and no box is rejected by a query.
    m_query = lightWantsQueries && jobCtx.gfx != nullptr && v3d_EngHasViewFlag(flags, v3d_EngViewFlag::VisibTest) &&
              (jobCtx.capFlags & std::uint32_t(v3d_DrvGfxCap::VisibTest)) != 0 && jobCtx.frame != nullptr &&
              jobCtx.frame->visibTests;
    m_noWait = v3d_EngHasViewFlag(flags, v3d_EngViewFlag::StrictVisib);
}

std::uint32_t v3d_CEngShVolEnumJobBase::GetKindMask() {
    return std::uint32_t(v3d_EngKind::VisibCell);
}

float v3d_CEngShVolEnumJobBase::GetBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                               const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_LightDistFactor(m_light.position, centre, Quat::Identity(), halfExtents);
}

float v3d_CEngShVolEnumJobBase::GetOrientedBoxPriority(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                                       const v3d_CUtilQuat<float>& rotation,
                                                       const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_LightDistFactor(m_light.position, centre, rotation, halfExtents);
}

// An axis-aligned box takes the oriented path with an identity rotation, so a derived job has to
// supply only the oriented versions.
bool v3d_CEngShVolEnumJobBase::TestBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                       const v3d_CUtilVec3<float>& halfExtents) {
    return TestOrientedBox(handle, centre, Quat::Identity(), halfExtents);
}

int v3d_CEngShVolEnumJobBase::TakeBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                      const v3d_CUtilVec3<float>& halfExtents) {
    return TakeOrientedBox(handle, centre, Quat::Identity(), halfExtents);
}

// Tells whether the ticket can be judged now. Tickets 0 and -1 have no result to wait for and pass
// at once; it is AcceptObjEx that turns -1 away.
bool v3d_CEngShVolEnumJobBase::AcceptObj(int ticket) {
    if (m_noWait || ticket < 1) return true;
    const bool result = m_light.jobCtx->gfx->PollVisibTest(ticket);
    if (const v3d_CEngViewRec* view = m_light.jobCtx->view; view != nullptr && view->stat != nullptr)
        ++view->stat->counters.visexamine;
    return result;
}

bool v3d_CEngShVolEnumJobBase::AcceptObjEx(int ticket) {
    if (ticket < 0) return false;
    if (ticket == 0) return true;
    v3d_CDrvGfxEng& gfx = *m_light.jobCtx->gfx;
    v3d_CEngRenderStat* stat = m_light.jobCtx->view != nullptr ? m_light.jobCtx->view->stat : nullptr;
    // Polled before the result is fetched, so that the counter covers only results that were
    // already there. Without statistics the poll is skipped.
    if (stat != nullptr && gfx.PollVisibTest(ticket)) ++stat->counters.visavail;
    const bool result = gfx.GetVisibTestResult(ticket, m_noWait);
    if (stat != nullptr) {
        ++stat->counters.visct;
        if (!result) ++stat->counters.visfail;
    }
    return result;
}

// The box must be within the light's influence and pass the tests in m_tests, which TakeInst
// extends or changes as instances are taken. The outcome for a box can thus depend on the
// instances processed before it.
bool v3d_CEngShVolEnumJobBase::InReach(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                       const v3d_CUtilQuat<float>& rotation, const v3d_CUtilVec3<float>& halfExtents) {
    return EngUtil_LightInfluence(m_light.position, m_light.range, m_light.shape, centre, rotation, halfExtents) &&
           EngUtil_BoundTestListOrientedBox(&m_tests, handle, centre, rotation, halfExtents);
}

// Lets the instance update m_tests for the light's position before its render job is fetched. The
// result may be null, which both ProcessInst versions check.
v3d_CEngRenderJob* v3d_CEngShVolEnumJobBase::TakeInst(int instId) {
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    if (v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(jobCtx))
        access->GetInstVisibTest(instId, m_light.position, m_tests);
    return EngUtil_GetRenderJob(jobCtx, instId);
}

v3d_CEngShaderShVolEnumJobShVol::v3d_CEngShaderShVolEnumJobShVol(const v3d_CEngShVolLightView& light, float maxAbs,
                                                                 float maxRel, std::uint32_t markMethod,
                                                                 std::uint32_t unmarkMethod, bool lightWantsQueries)
    : v3d_CEngShVolEnumJobBase(light, lightWantsQueries),
      m_maxAbs(maxAbs),
      m_maxRel(maxRel),
      m_mark(markMethod),
      m_unmark(unmarkMethod) {}

bool v3d_CEngShaderShVolEnumJobShVol::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                                      const v3d_CUtilQuat<float>& rotation,
                                                      const v3d_CUtilVec3<float>& halfExtents) {
    return InReach(handle, centre, rotation, halfExtents) && VolumeVisible(centre, rotation, halfExtents);
}

// Judges the shadow volume rather than the object, since an object out of view can still cast a
// shadow into it. The volume must pass the render's bound tests as a tight box and then a check of
// its projected points.
bool v3d_CEngShaderShVolEnumJobShVol::VolumeVisible(const v3d_CUtilVec3<float>& centre,
                                                    const v3d_CUtilQuat<float>& rotation,
                                                    const v3d_CUtilVec3<float>& halfExtents) {
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    const float length = ShVol_ExtrusionLength(halfExtents, rotation, m_maxAbs, m_maxRel);
    if (length == 0 || jobCtx.memStack == nullptr) return false;
    const v3d_CUtilMat3x3<float> m = EngUtil_BoxAxisMatrix(rotation, halfExtents);
    // The columns of the matrix are the box's axes, each scaled by its half extent.
    const Vec3 axes[3] = {{m.At(0, 0), m.At(1, 0), m.At(2, 0)},
                          {m.At(0, 1), m.At(1, 1), m.At(2, 1)},
                          {m.At(0, 2), m.At(1, 2), m.At(2, 2)}};
    const Vec3* points =
        ShVol_BuildBoxVolume(*jobCtx.memStack, centre, axes[0], axes[1], axes[2], m_light.position, length);

    // A box tight around the volume, its first axis towards the light.
    Vec3 d = (m_light.position - centre).GetNormalized();
    // With the light exactly at the box centre there is no direction to normalise, so a fixed one
    // is used.
    if (!d.IsFinite()) d = {0, 0, 1};
    Vec3 perp[3];
    float sq[3];
    for (int k = 0; k < 3; ++k) {
        // What remains of each axis across the light direction. The longest remainder steers the
        // frame's second axis, because an axis parallel to the light leaves nothing to normalise.
        // For a unit cube lit along x the squares are 0, 1, 1, and the tie goes to index 2.
        perp[k] = axes[k] - d * d.Dot(axes[k]);
        sq[k] = perp[k].GetSquaredLength();
    }
    const int pick = sq[0] > sq[1] && sq[0] > sq[2] ? 0 : sq[1] > sq[2] ? 1 : 2;
    Quat frame = v3d_UtilQuatFromLookAt({1, 0, 0}, d, {0, 1, 0}, perp[pick].GetNormalized());
    if (!frame.IsFinite() || frame.IsZero()) frame = Quat::Identity();
    const v3d_CUtilMat3x3<float> back = frame.ToInverseMatrix3();
    Vec3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vec3 hi = -lo;
    for (int v = 0; v < kShVolBoxPoints; ++v) {
        // Extents are gathered in the frame's own coordinates; the middle is rotated back
        // afterwards, while the half extents stay in the frame.
        const Vec3 p = back.Mul(points[v]);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    const Vec3 tightCentre = frame.RotateVector((lo + hi) * 0.5f);
    // Handle 0 is passed because this box is built here and is not the one the caller's handle
    // belongs to.
    if (!EngUtil_BoundTestListOrientedBox(&jobCtx.boundTests, 0, tightCentre, frame, (hi - lo) * 0.5f)) return false;

    int codes = 0;
    for (int v = 0; v < kShVolBoxPoints; ++v) codes |= ShVol_ClipCodes(jobCtx.viewProj, points[v]);
    // Each of the four low bits must be set by at least one point. Codes 0x3 and 0xC combine to
    // 0xF and pass; 0x3 and 0x6 give only 0x7 and fail.
    return (codes & 0xF) == 0xF;
}

int v3d_CEngShaderShVolEnumJobShVol::TakeOrientedBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                                     const v3d_CUtilQuat<float>& rotation,
                                                     const v3d_CUtilVec3<float>& halfExtents) {
    if (!m_query) return 0;
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    const float length = ShVol_ExtrusionLength(halfExtents, rotation, m_maxAbs, m_maxRel);
    // Without an extrusion there is no shadow, so AcceptObjEx must drop the box rather than accept
    // it unqueried.
    if (length == 0) return -1;
    v3d_CDrvGfxEng& gfx = *jobCtx.gfx;
    const int bits = gfx.GetStencilBits();
    if (bits <= 0 || bits > 31 || jobCtx.memStack == nullptr) return 0;
    // The probe borrows the highest stencil bit, 128 with 8 bits. More than 31 bits would not fit
    // the shift in an int, and a reference that already uses the bit leaves none free; both cases
    // go without a query.
    const int top = 1 << (bits - 1);
    if ((jobCtx.stencilRef & top) != 0) return 0;
    const v3d_CUtilMat3x3<float> m = EngUtil_BoxAxisMatrix(rotation, halfExtents);
    const Vec3* points = ShVol_BuildBoxVolume(*jobCtx.memStack, centre, {m.At(0, 0), m.At(1, 0), m.At(2, 0)},
                                              {m.At(0, 1), m.At(1, 1), m.At(2, 1)},
                                              {m.At(0, 2), m.At(1, 2), m.At(2, 2)}, m_light.position, length);
    const v3d_CDrvGfxDrawRec* rec = ShVol_BoxVolumePaint(nullptr, *jobCtx.memStack, points);
    const bool mirrored = jobCtx.view != nullptr && jobCtx.view->mirrored;
    // The volume's points are in world space, so the view transform alone takes them to the
    // camera.
    EngUtil_JobSetTransform(jobCtx, v3d_DrvGfxTransf::View, 0, jobCtx.invCamera);
    ProbeStates(gfx);
    // Faces behind the scene flip the top bit; then those of the other side count where it stayed clear,
    // clearing it again behind them.
    gfx.SetDepthTest(true);
    gfx.SetDepthFunc(Cmp::GreaterEqual);
    gfx.SetCullMode(EngUtil_SwapCullMode(v3d_DrvGfxCull::Clockwise, mirrored));
    // Only the top bit is writable in both passes, which preserves the marks in the lower bits.
    // With 8 bits a stencil of 5 becomes 133 here; the second pass finds the bit set, does not
    // count the pixel and restores 5. Counted are pixels where only the second side lies behind
    // the scene, that is, where the visible surface is inside the volume.
    gfx.SetStencil(0, 0, Cmp::Always, Cmp::Always, top, Op::Keep, Op::Keep, Op::Invert, Op::Keep, Op::Keep, Op::Invert);
    gfx.Paint(rec, 0);
    gfx.SetDepthFunc(Cmp::Greater);
    gfx.SetCullMode(EngUtil_SwapCullMode(v3d_DrvGfxCull::CounterClockwise, mirrored));
    gfx.SetStencil(top, 0, Cmp::Equal, Cmp::Equal, top, Op::Zero, Op::Keep, Op::Keep, Op::Zero, Op::Keep, Op::Keep);
    gfx.BeginVisibTest();
    gfx.Paint(rec, 0);
    // The probe has replaced the states left by the last perform, so the next ProcessInst must not
    // continue from its value.
    m_value = nullptr;
    return gfx.EndVisibTest();
}

void v3d_CEngShaderShVolEnumJobShVol::ProcessInst(int instId) {
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    v3d_CEngRenderJob* job = TakeInst(instId);
    if (job != nullptr && job->shaderJob != nullptr) job->shaderJob->Enlist(job, kPaintMain, m_mark, m_list);
    // Performed at once, with the value carried over from the previous instance unless a probe
    // came between.
    m_value = ShVol_PerformForLight(m_list, m_light.lightJob, m_value);
    m_list.Resize(*jobCtx.memStack, 0);
    // Noted even when there was no job to enlist; Unmark checks for that again.
    m_processed.PushBack(*jobCtx.memStack, instId);
}

// Enlists every processed instance with the unmark method and performs them together, starting
// from no earlier value. The jobs are fetched directly and not through TakeInst, so m_tests stays
// as it is. Both lists end up empty, and a second call does nothing.
void v3d_CEngShaderShVolEnumJobShVol::Unmark() {
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    for (int i = 0; i < m_processed.GetCount(); ++i) {
        v3d_CEngRenderJob* job = EngUtil_GetRenderJob(jobCtx, m_processed[i]);
        if (job != nullptr && job->shaderJob != nullptr) job->shaderJob->Enlist(job, kPaintMain, m_unmark, m_list);
    }
    ShVol_PerformForLight(m_list, m_light.lightJob, nullptr);
    m_list.Resize(*jobCtx.memStack, 0);
    m_processed.Resize(*jobCtx.memStack, 0);
}

v3d_CEngShaderShVolEnumJobPaint::v3d_CEngShaderShVolEnumJobPaint(const v3d_CEngShVolLightView& light,
                                                                 std::uint32_t paintMethod)
    : v3d_CEngShVolEnumJobBase(light, true), m_paint(paintMethod) {}

bool v3d_CEngShaderShVolEnumJobPaint::TestOrientedBox(v3d_EngTreeHandle handle, const v3d_CUtilVec3<float>& centre,
                                                      const v3d_CUtilQuat<float>& rotation,
                                                      const v3d_CUtilVec3<float>& halfExtents) {
    // Here the object's own box must be in view, whereas for a caster the box of its volume
    // decides.
    return InReach(handle, centre, rotation, halfExtents) &&
           EngUtil_BoundTestListOrientedBox(&m_light.jobCtx->boundTests, handle, centre, rotation, halfExtents);
}

int v3d_CEngShaderShVolEnumJobPaint::TakeOrientedBox(v3d_EngTreeHandle, const v3d_CUtilVec3<float>& centre,
                                                     const v3d_CUtilQuat<float>& rotation,
                                                     const v3d_CUtilVec3<float>& halfExtents) {
    v3d_CEngRenderJobCtx& jobCtx = *m_light.jobCtx;
    if (!m_query || jobCtx.view == nullptr) return 0;
    const v3d_CUtilTranslQuat<float>& toCamera = jobCtx.invCamera;
    const Vec3 c = toCamera.TransformPoint(centre);
    const v3d_CUtilMat3x3<float> axes = EngUtil_BoxAxisMatrix(toCamera.q * rotation, halfExtents);
    // A box that fails this check against the projection is not probed, and ticket 0 makes
    // AcceptObjEx take it.
    if (!EngUtil_BoxOutsidePlane(jobCtx.view->proj, c, axes)) return 0;
    v3d_CDrvGfxEng& gfx = *jobCtx.gfx;
    gfx.SetCullMode(EngUtil_SwapCullMode(v3d_DrvGfxCull::Clockwise, jobCtx.view->mirrored));
    ProbeStates(gfx);
    // Counts the pixels under the box whose whole stencil value still equals the view's reference,
    // whatever their depth. If volumes have changed the stencil everywhere under it, nothing is
    // counted. The zero write mask leaves the marks intact.
    gfx.SetStencil(-1, jobCtx.view->stencilRef, Cmp::Equal, Cmp::Equal, 0, Op::Keep, Op::Keep, Op::Keep, Op::Keep,
                   Op::Keep, Op::Keep);
    gfx.SetDepthTest(true);
    gfx.SetDepthFunc(Cmp::Always);
    gfx.BeginVisibTest();
    EngUtil_PaintBoxOutline(jobCtx, v3d_CUtilMat4x4<float>::Assemble(axes, c, {}, 1));
    return gfx.EndVisibTest();
}

void v3d_CEngShaderShVolEnumJobPaint::ProcessInst(int instId) {
    v3d_CEngRenderJob* job = TakeInst(instId);
    if (job != nullptr && job->shaderJob != nullptr) job->shaderJob->Enlist(job, kPaintMain, m_paint, m_list);
}

v3d_EngPerformValue v3d_CEngShaderShVolEnumJobPaint::Paint(v3d_EngPerformValue value) {
    // The list is not emptied, so a further call would perform the same entries again.
    return ShVol_PerformForLight(m_list, m_light.lightJob, value);
}
