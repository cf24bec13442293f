/*
 * Adds a flare on top of whatever a child shader paints. The definition parses the parameters once
 * and passes them through the graphics side to the instances, whose status outlives the jobs made
 * for a render. Where no test frequency is set, CreateJob also bids for the render's one
 * visibility test. Enlist adds the flare's entry, and Perform settles visibility, steps the fade
 * and draws, in that order, since each step reads what the one before left in the status. Light
 * passes and bounds go to the child alone, which may be absent.
 */
#include "eng/special/glow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drv/util/quad_batch.h"
#include "eng/interf/access_int.h"
#include "eng/interf/bound_test_std.h"
#include "eng/interf/render_ctx.h"
#include "eng/interf/render_math.h"
#include "eng/special/special_child.h"
#include "eng/special/special_math.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_util.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

// Used in two ways: Enlist compares the method with it, and GetMethodMask sets it as a bit in the
// mask.
constexpr std::uint32_t kPaint = static_cast<std::uint32_t>(v3d_EngKind::PaintMain);

}  // namespace

v3d_EngPerformValue v3d_CEngShaderSpecialGlowJob::EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value,
                                                              v3d_CEngRenderJob* litJob,
                                                              v3d_CEngRenderList& lightList) {
    return m_child != nullptr ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
}

void v3d_CEngShaderSpecialGlowJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                          v3d_CEngRenderList& list) {
    if (m_child != nullptr) m_child->Enlist(job, method, selector, list);
    // The child has had its turn by now, so these exits drop the flare alone. One common bit is
    // enough for the mask: 6 accepts selector 2 and refuses selector 1.
    if (method != kPaint || (selector & m_data.methodMask) == 0 || job == nullptr || job->jobCtx == nullptr) return;
    const v3d_CEngViewRec* view = job->jobCtx->view;
    // The status belongs to the instance and is shared by its jobs. A flare entry in a nested
    // render, such as a mirror's, would step the fade and the wait counter again within the same
    // frame.
    if (view != nullptr && view->recursionLevel > 0) return;
    EngUtil_AddKeyedPass(list, job, this, m_data.keyGroup, EngUtil_JobOrderValue(*job), 0);
}

void v3d_CEngShaderSpecialGlowJob::PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) {
    if (m_child != nullptr) m_child->PerformLight(entry, litJob);
}

// Updates the visible flag, or leaves the last result standing when it is not this instance's
// turn. The job context and its view are used unchecked here; Perform tests both before the call.
void v3d_CEngShaderSpecialGlowJob::UpdateVisibility(v3d_CEngRenderJob& job) {
    v3d_CEngRenderJobCtx& jobCtx = *job.jobCtx;
    const Vec3 origin = job.transf.t;
    const Vec4 clip = jobCtx.view->proj.Mul(Vec4::FromVec3(origin, 1));
    // The job's transform is in camera space, so the projection alone leads to clip space. With a
    // negative w no x can satisfy -w <= x <= w, which also rejects origins behind the eye.
    const bool inView = -clip.w <= clip.x && clip.x <= clip.w && -clip.w <= clip.y && clip.y <= clip.w &&
                        -clip.w <= clip.z && clip.z <= clip.w;
    if (!inView) {
        m_status.visible = false;
        // An origin outside the view needs no trace, so its wait is cleared and it stops competing
        // for the one test. A countdown, by contrast, is left where it stood.
        if (m_data.visibTestFreq <= 0) m_status.counter = 0;
        return;
    }
    if (m_data.visibTestFreq > 0) {
        if (!EngSpecial_GlowCountdown(m_status.counter, m_data.visibTestFreq, job.instId)) return;
    } else if (jobCtx.glowMaxWaitInstId != job.instId) {
        // Waiting raises the counter, so every glow in view gets its turn. With waits of 4, 2 and
        // 0 the first is tested and the next waits are 0, 3 and 1, which puts the second in front.
        ++m_status.counter;
        return;
    } else {
        m_status.counter = 0;
    }
    v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(jobCtx);
    const int posId = access != nullptr ? access->GetInstPos(job.instId) : 0;
    const Vec3 world = jobCtx.camera.TransformPoint(origin);
    // The view's tests hold those of the visibility cells seen from the eye. A trace towards a point
    // that they hide ends without a hit, which the pick would take for "visible": a flare would shine
    // through the walls of the cells.
    constexpr float kPointSize = 0.01f;
    if (!EngUtil_BoundTestListBox(&jobCtx.boundTests, 0, world, {kPointSize, kPointSize, kPointSize})) {
        m_status.visible = false;
        return;
    }
    // Without a render context there is nothing to trace with, and an origin that passed the tests
    // above counts as visible.
    m_status.visible =
        jobCtx.renderCtx == nullptr || jobCtx.renderCtx->TestPointVisible(world, posId, jobCtx.view->hiddenPosId);
}

// Returns the given value unchanged on the paths that draw nothing, and null once Draw has altered
// the driver's state.
v3d_EngPerformValue v3d_CEngShaderSpecialGlowJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->view == nullptr || job->jobCtx->gfx == nullptr ||
        job->jobCtx->memStack == nullptr)
        return value;
    v3d_CEngRenderJobCtx& jobCtx = *job->jobCtx;
    UpdateVisibility(*job);
    if (!m_status.visible && m_status.fade == 0) {
        // Stops the clock while the flare is fully out. Otherwise a flare hidden for 10 seconds
        // would come back with a step of 10 seconds and skip its fade.
        m_status.timing = false;
        return value;
    }
    v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(jobCtx);
    const double time = access != nullptr ? access->GetLocalTime() : jobCtx.localTime;
    const double dt = m_status.timing ? time - m_status.lastTime : 0.0;
    m_status.lastTime = time;
    m_status.timing = true;
    m_status.fade = EngSpecial_GlowFade(m_status.fade, m_status.visible, m_data.fadeVel, dt);
    if (m_status.fade <= 0) return value;

    const auto& vectors = job->params.vectors;
    // Position and colour are both required, and the position's w acts as a switch. Written as a
    // negated comparison, the test also turns away a w that is not a number.
    if (vectors.GetCount() < 2 || !(vectors[0].w > 0)) return value;
    Vec3 colour = vectors[1].GetVec3();
    if (colour.IsZero()) return value;
    // A light's colour may exceed 1 in a channel; the flare's vertex colour cannot, so a brighter
    // colour is scaled down to its brightest channel, keeping its hue.
    const float brightest = std::max({colour.x, colour.y, colour.z});
    // For example (2, 1, 0.5) becomes (1, 0.5, 0.25), while (0.5, 0.2, 0) is left as it is.
    if (brightest > 1) colour = colour * (1 / brightest);
    const Vec3 p = jobCtx.invCamera.TransformPoint(vectors[0].GetVec3());
    const float z = p.z;
    // Half the side of the square. It grows with depth, so the perspective division cancels it and
    // the flare keeps its size on the screen: size 0.1 gives 1 at depth 10 and 2 at depth 20.
    float s = m_data.size * z;
    // The extra factor is 1 at the minimum distance, so the size does not jump there, and falls
    // beyond it. With size 0.1, distance 5 and multiplier 10, depth 15 gives 10 / 20 * 0.1 * 15 =
    // 0.75 instead of 1.5. Far away the half side levels off at multiplier times size.
    if (m_data.resizeWithDistance && z > m_data.minDist)
        s = m_data.resizeMult / (z - m_data.minDist + m_data.resizeMult) * m_data.size * z;
    // Fading scales the colour and not the alpha, because the blend adds the source colour without
    // looking at alpha.
    Draw(*job, p, s, Vec4::FromVec3(colour * m_status.fade, 1));
    return nullptr;
}

void v3d_CEngShaderSpecialGlowJob::Draw(v3d_CEngRenderJob& job, const Vec3& p, float s, const Vec4& colour) {
    v3d_CEngRenderJobCtx& jobCtx = *job.jobCtx;
    v3d_CDrvGfxEng& gfx = *jobCtx.gfx;
    // Declared ahead of the batch, which is given the same stack, so the batch is destroyed before
    // this frame ends.
    const v3d_CUtilMemStackFrame frame(*jobCtx.memStack);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetCullMode(v3d_DrvGfxCull::None);
    gfx.ClearFog();
    gfx.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::One);
    gfx.SetAlphaTest(v3d_DrvGfxCompare::Always, 0);
    EngSpecial_SetPassStencil(jobCtx);
    // Scene depth does not cut the square. Whether it shows was decided as a whole by the test of
    // the origin, so part of it may cover nearer geometry.
    gfx.SetDepthFunc(v3d_DrvGfxCompare::Always);
    gfx.SetDepthWrite(false);
    gfx.SetDepthBias(jobCtx.view != nullptr ? jobCtx.view->depthBias : 0);
    gfx.ClearLights();
    // The corners are already in camera space, so only the projection may still apply to them.
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::World, 0);
    // The flare's coordinates are its own: a texture matrix another pass left on the stage (a mirror's
    // projective one) would move them off the texture.
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    gfx.SetProgParam({});
    gfx.SetMaterialColor({1, 1, 1, 1});
    const int texId = m_tex != nullptr ? m_tex->GetTexId(0) : 0;
    gfx.SetTex(0, texId != 0 ? texId : jobCtx.defaultTexId);
    // Clamping keeps the filter from mixing in texels of the opposite edge along the square's
    // border.
    gfx.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::LinearMipLinear, v3d_DrvGfxFilter::LinearMipLinear);
    gfx.ResetTex(1);

    v3d_CDrvUtilQuadBatch quad(m_data.info.GetChars(), jobCtx.memStack, &gfx, 1, 0);
    if (m_data.rotationFactor == 0) {
        quad.AddRect(p.x - s, p.y - s, 0, 0, p.x + s, p.y + s, 1, 1, p.z, colour);
    } else {
        const Vec3 screen = v3d_EngProjectPoint(jobCtx.view->proj, p);
        // The angle follows the distance from the screen's origin, so the flare turns as it moves
        // across the view. A projected point (0.3, 0.4) lies at 0.5, which with factor 1 is half a
        // turn.
        const float a = std::sqrt(screen.x * screen.x + screen.y * screen.y) * m_data.rotationFactor * 2 *
                        std::numbers::pi_v<float>;
        // The corner offsets (±s, ±s) turned by the angle. At a quarter turn c is 0 and n is s, so
        // the first corner goes from (-s, -s) to (s, -s); at angle 0 the corners equal the plain
        // rectangle's.
        const float c = std::cos(a) * s, n = std::sin(a) * s;
        const v3d_CDrvUtilQuadCorner corners[4] = {{p.x - c + n, p.y - n - c, p.z, 0, 0},
                                                   {p.x + c + n, p.y + n - c, p.z, 1, 0},
                                                   {p.x + c - n, p.y + n + c, p.z, 1, 1},
                                                   {p.x - c - n, p.y - n + c, p.z, 0, 1}};
        quad.AddQuad(corners, colour);
    }
    quad.Flush();
}

v3d_CEngShaderSpecialGlowInst::v3d_CEngShaderSpecialGlowInst(v3d_CEngShaderSpecialGlowData* data, v3d_CEngTexGfx* tex,
                                                             v3d_CEngShaderInst* child, int instId)
    : v3d_CEngSpecialWrapInst(child), m_data(data), m_tex(tex) {
    // The hash spreads the starting points over 0 to frequency - 1, so instances made together
    // need not all trace in the same render. The check above zero also guards the remainder.
    if (data->visibTestFreq > 0)
        m_status.counter = static_cast<std::int32_t>(EngUtil_Hash(static_cast<std::uint32_t>(instId)) %
                                                     static_cast<std::uint32_t>(data->visibTestFreq));
}

v3d_CEngShaderJob* v3d_CEngShaderSpecialGlowInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return nullptr;
    v3d_CEngShaderJob* child = CreateChildJob(job);
    v3d_CEngRenderJobCtx& jobCtx = *job->jobCtx;
    // Each job made raises the mark if its instance has waited longer, and UpdateVisibility later
    // tests the instance left holding it. The strict comparison lets the first of two equal waits
    // keep the place.
    if (m_data->visibTestFreq <= 0 && m_status.counter > jobCtx.glowMaxWait) {
        jobCtx.glowMaxWait = m_status.counter;
        jobCtx.glowMaxWaitInstId = job->instId;
    }
    return new (jobCtx.memStack->AllocItems<v3d_CEngShaderSpecialGlowJob>(1))
        v3d_CEngShaderSpecialGlowJob(*m_data, m_status, m_tex.Get(), child);
}

void v3d_CEngShaderSpecialGlowGfx::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderSpecialGlowGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) {
    // The temporary returned for the child keeps it alive until the statement ends, by which time
    // the new instance has its own hold.
    result = new v3d_CEngShaderSpecialGlowInst(m_data.Get(), m_tex.Get(),
                                               EngSpecial_ChildInst(m_child.Get(), instId).Get(), instId);
}

v3d_CEngShaderSpecialGlowDef::v3d_CEngShaderSpecialGlowDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                           const v3d_CUtilStr& resBase, v3d_CUtilQlmChunk* params)
    : m_data(new v3d_CEngShaderSpecialGlowData) {
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    m_data->info = info;
    m_child = EngSpecial_ReadChild(env, info, fields);
    int mask = 1;
    fields.Get("method_mask", mask, 1)
        .Require("key_group", m_data->keyGroup, 0)
        .Require("fade_vel", m_data->fadeVel, 0.0f)
        .Get("visib_test_freq", m_data->visibTestFreq, 0)
        .Require("size", m_data->size, 0.0f)
        .Get("resize_with_distance", m_data->resizeWithDistance, false)
        .Get("min_dist", m_data->minDist, 0.0f)
        .Get("resize_mult", m_data->resizeMult, 1.0f)
        .Get("rotation_factor", m_data->rotationFactor, 0.0f)
        .Require("tex", m_data->texName)
        .Finish();
    // Read as a signed number and reinterpreted, so -1 sets all 32 bits and accepts any selector
    // other than 0.
    m_data->methodMask = static_cast<std::uint32_t>(mask);
    // The sign of min_dist is dropped. With the distance at 0 or more, the resizing branch is
    // reached for positive depths only.
    m_data->minDist = std::fabs(m_data->minDist);
    if (!m_data->texName.IsEmpty()) m_tex = v3d_EngCreateTexDef(env->GetTexFactory(), info, resBase, m_data->texName);
}

void v3d_CEngShaderSpecialGlowDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderSpecialGlowDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                            v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    // The flare adds nothing to the bound; without a child this is an empty box at the origin.
    centre = {};
    halfExtents = {};
    if (m_child) m_child->GetBound(centre, halfExtents, params, modelDef, finalData);
}

std::uint32_t v3d_CEngShaderSpecialGlowDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                          bool finalData) {
    const std::uint32_t child = m_child ? m_child->GetMethodMask(params, modelDef, finalData) : 0u;
    // The main paint bit is added whatever the child reports, since the flare's entry is made
    // under that method.
    return child | kPaint | v3d_EngModelMethods(modelDef, finalData);
}

void v3d_CEngShaderSpecialGlowDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                             v3d_CEngGfxEnv* gfxEnv) {
    result = new v3d_CEngShaderSpecialGlowGfx(m_data.Get(), EngSpecial_ChildGfx(m_child.Get(), changes, gfxEnv).Get(),
                                              v3d_EngCreateTexGfx(m_tex.Get(), gfxEnv).Get());
}
