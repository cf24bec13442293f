/*
 * Draws a stencil shadow for one instance in two passes, next to whatever its child shader paints.
 * Prepare runs first and settles the mesh, the light and a draw record or batch id; Enlist adds
 * the mark and draw passes only if a record or batch exists; Perform sends each pass to the
 * processor-built or the vertex-program variant. The mark pass leaves counts above the stencil
 * reference and the draw pass uses them up, so marking must come first. The definition reads the
 * settings and creates the child and the graphics side.
 */
#include "game/shader/shadow_volume_shader.h"

#include <utility>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/bound_test_std.h"
#include "eng/shvol/shvol_data.h"
#include "eng/shvol/shvol_geom.h"
#include "eng/shvol/shvol_passes.h"
#include "eng/shvol/shvol_util.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "game/shader/shader_util.h"
#include "util/quilm/extract.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Cmp = v3d_DrvGfxCompare;
using Op = v3d_DrvGfxStencilOp;
using Cull = v3d_DrvGfxCull;

// Enlist hands these values to EngUtil_AddKeyedPass, and Perform reads them back from the low 16
// bits of the entry's key.
enum Pass { kMark = 0, kDraw = 1 };

/// One stencil set-up for both faces: read and write masks all ones.
void Stencil(v3d_CDrvGfxEng& gfx, int ref, Cmp cmp, Op depthFail, Op pass) {
    gfx.SetStencil(-1, ref, cmp, cmp, -1, Op::Keep, depthFail, pass, Op::Keep, depthFail, pass);
}

/// What every pass draws under: filled, untextured, no depth writes, the view's depth bias, no
/// fixed-function lights, every fragment through the alpha test.
void CommonStates(const v3d_CEngRenderJobCtx& ctx, v3d_CDrvGfxEng& gfx) {
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.ResetTex(0);
    gfx.SetDepthWrite(false);
    gfx.SetDepthBias(ctx.view->depthBias);
    gfx.ClearLights();
    gfx.SetAlphaTest(Cmp::Always, 0);
    gfx.SetDepthTest(true);
}

/// The mark passes touch only the stencil.
void MarkStates(const v3d_CEngRenderJobCtx& ctx, v3d_CDrvGfxEng& gfx) {
    CommonStates(ctx, gfx);
    gfx.ClearFog();
    gfx.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    // With Less, a fragment at or behind the scene's depth fails, and that failure is what the
    // mark passes count.
    gfx.SetDepthFunc(Cmp::Less);
}

Cull Other(Cull c) {
    return c == Cull::Clockwise ? Cull::CounterClockwise : Cull::Clockwise;
}

}  // namespace

// ---- job

void zt_CEngShaderShVolSimpleJob::Prepare(v3d_CEngRenderJob& job) {
    // Leaving here keeps the defaults, invisible and without record or batch, so Enlist adds
    // neither the child's entries nor the shadow's.
    if (job.jobCtx == nullptr || job.jobCtx->view == nullptr || job.jobCtx->gfx == nullptr ||
        job.jobCtx->memStack == nullptr)
        return;
    EngUtil_JobEnsurePoseQueryEx(job);
    EngUtil_JobCollectLights(job, nullptr, m_data.entireEffects);
    const v3d_CEngModelMesh* bound = job.skinnedGeom != nullptr ? job.skinnedGeom : job.plainGeom;
    if (bound == nullptr) return;
    const v3d_CUtilTranslQuat<float> toWorld = ShVol_ModelToWorld(job);
    // Tests the object alone and governs only the child's entries; the shadow has its own test
    // below, because an object outside the view can still throw a shadow into it.
    m_visible = EngUtil_BoundTestListOrientedBox(&job.jobCtx->boundTests, 0, toWorld.TransformPoint(bound->boundCentre),
                                                 toWorld.q, bound->boundHalfExtents);
    // The quick variant and a positive precision factor both ask for a mesh of the Shadow purpose;
    // otherwise the skinned mesh serves as it is, and without one there is no shadow.
    if (m_data.quick || m_data.precFac > 0) {
        EngUtil_JobFetchPose(job);
        m_mesh = EngUtil_JobQueryPose(job, job.pose, int(v3d_EngModelPurpose::Shadow), m_data.precFac);
    } else {
        m_mesh = job.skinnedGeom;
    }
    if (m_mesh == nullptr || job.jobCtx->gfx->GetStencilBits() < 1 || job.lights.IsEmpty()) return;
    // The extruded bound, the volume builder and the vertex program all take the light in model
    // space. From here on a return drops only the shadow, since the child's visibility is already
    // settled.
    m_modelLight = job.transf.InverseTransformPoint(job.lights[0].position);
    Vec3 centre;
    Vec3 half;
    ShVol_ExtrudedBound(centre, half, m_mesh->boundCentre, m_mesh->boundHalfExtents, m_modelLight, m_data.length);
    if (!EngUtil_BoundTestListOrientedBox(&job.jobCtx->boundTests, 0, toWorld.TransformPoint(centre), toWorld.q, half))
        return;
    v3d_CUtilMemStack& stack = *job.jobCtx->memStack;
    if (m_data.quick) {
        const auto found = m_cache.find(m_mesh->variantStamp);
        // An entry that is present but not valid supplies its batch id and still gets a record
        // made below, so the paint calls receive both; a valid one is drawn from its batch alone.
        if (found != m_cache.end() && found->second) m_batchId = found->second->GetBatchId();
        if (found == m_cache.end() || !found->second || !found->second->IsValid())
            m_rec = ShVol_SealPaint(m_data.childType.GetChars(), stack, m_progId, m_mesh);
        // Without seal[1] the quick passes paint the same geometry twice, once with w 0 and once
        // with w 1 or -1.
        m_drawTwice = !m_mesh->seal[1];
        return;
    }
    const v3d_CEngShVolVolume* volume =
        ShVol_BuildEdgeVolume(ShVol_Handler(m_env), EngUtil_JobCtxAccess(*job.jobCtx), job.instId, stack, m_mesh,
                              m_modelLight, m_data.shrink, m_data.length, false, m_data.backface);
    // The draw record keeps 16-bit indices: a volume beyond them casts no shadow.
    if (volume == nullptr || volume->indices16.empty()) return;
    m_rec = ShVol_MeshPaint(m_data.childType.GetChars(), stack, m_progId, volume);
}

v3d_EngPerformValue zt_CEngShaderShVolSimpleJob::EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value,
                                                             v3d_CEngRenderJob* litJob, v3d_CEngRenderList& lightList) {
    return m_child != nullptr && m_visible ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
}

void zt_CEngShaderShVolSimpleJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                         v3d_CEngRenderList& list) {
    if (m_child != nullptr && m_visible) m_child->Enlist(job, method, selector, list);
    if (job == nullptr || method != shader::kShaderMethodPaint) return;
    // With a method mask of 1, a selector of 6 shares no bit and adds no shadow, while 3 does.
    if ((m_rec == nullptr && m_batchId == 0) || (selector & static_cast<std::uint32_t>(m_data.methodMask)) == 0) return;
    const float order = EngUtil_JobOrderValue(*job);
    // The two passes share one order value and differ in group and pass number, so the configured
    // groups must not bring the draw pass ahead of the marks it needs.
    EngUtil_AddKeyedPass(list, job, this, m_data.keyGroupMark, order, kMark);
    EngUtil_AddKeyedPass(list, job, this, m_data.keyGroupDraw, order, kDraw);
}

v3d_EngPerformValue zt_CEngShaderShVolSimpleJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->gfx == nullptr || job->jobCtx->view == nullptr)
        return nullptr;
    const v3d_CEngRenderJobCtx& ctx = *job->jobCtx;
    EngUtil_JobSetupCamera(*job);
    const int pass = static_cast<int>(entry.key & 0xFFFF);
    if (pass != kMark && pass != kDraw) return nullptr;
    v3d_CDrvGfxEng& gfx = *ctx.gfx;
    const int ref = ShVol_GetStencilBase(ctx);
    if (pass == kDraw) {
        // DrawProcessor and DrawQuick set no colour, fog or blend themselves, so this has to
        // happen before they run.
        gfx.SetMaterialColor(m_data.colour);
        gfx.ClearFog();
        gfx.SetBlend(m_data.blendSrc, m_data.blendDest);
    }
    if (ref < 0 || (m_rec == nullptr && m_batchId == 0)) return nullptr;
    // Only the quick variant needs bone transforms, as the processor's volume is already built
    // from the posed mesh.
    if (m_data.quick && m_mesh != nullptr) ShVol_SetBoneTransfs(gfx, *m_mesh);
    if (pass == kMark)
        m_data.quick ? MarkQuick(ctx, ref) : MarkProcessor(ctx, ref);
    else
        m_data.quick ? DrawQuick(ctx, ref) : DrawProcessor(ctx, ref);
    return nullptr;
}

// Back faces behind the scene count up, front faces behind it count down again.
void zt_CEngShaderShVolSimpleJob::MarkProcessor(const v3d_CEngRenderJobCtx& ctx, int ref) {
    v3d_CDrvGfxEng& gfx = *ctx.gfx;
    const bool mirrored = ctx.view->mirrored;
    MarkStates(ctx, gfx);
    gfx.SetProgParam({});
    gfx.SetCullMode(mirrored ? Cull::Clockwise : Cull::CounterClockwise);
    // With reference 4, a back face behind the scene raises the count to 5. If the front face lies
    // behind the scene too, the second paint brings it back to 4; if not, 5 stays and the pixel is
    // in shadow.
    Stencil(gfx, ref, Cmp::LessEqual, Op::IncrSat, Op::Keep);
    gfx.Paint(m_rec, m_batchId);
    gfx.SetCullMode(mirrored ? Cull::CounterClockwise : Cull::Clockwise);
    // Less lets the count fall only while it is above the reference. Counting down first would
    // therefore lose steps, which is why the upward paint comes before this one.
    Stencil(gfx, ref, Cmp::Less, Op::DecrSat, Op::Keep);
    gfx.Paint(m_rec, m_batchId);
}

// Every pixel whose count lies above the reference takes the colour once and goes back to the reference.
void zt_CEngShaderShVolSimpleJob::DrawProcessor(const v3d_CEngRenderJobCtx& ctx, int ref) {
    v3d_CDrvGfxEng& gfx = *ctx.gfx;
    CommonStates(ctx, gfx);
    gfx.SetDepthFunc(Cmp::Always);
    gfx.SetProgParam({});
    // Paints the same faces that counted up, so they cover every marked pixel even when the viewer
    // stands inside the volume.
    gfx.SetCullMode(ctx.view->mirrored ? Cull::Clockwise : Cull::CounterClockwise);
    // A count of 6 over reference 4 passes, takes the colour and becomes 4; a further face at that
    // pixel compares 4 < 4 and fails, so nothing is darkened twice.
    Stencil(gfx, ref, Cmp::Less, Op::Replace, Op::Replace);
    gfx.Paint(m_rec, m_batchId);
}

void zt_CEngShaderShVolSimpleJob::PaintQuick(v3d_CDrvGfxEng& gfx, float w) {
    const v3d_CUtilVec4<float> params[2] = {{m_modelLight.x, m_modelLight.y, m_modelLight.z, 1},
                                            {m_data.length, m_data.gap, 1, w}};
    gfx.SetProgParam(params);
    gfx.Paint(m_rec, m_batchId);
}

void zt_CEngShaderShVolSimpleJob::MarkQuick(const v3d_CEngRenderJobCtx& ctx, int ref) {
    v3d_CDrvGfxEng& gfx = *ctx.gfx;
    const bool mirrored = ctx.view->mirrored;
    const float s = m_data.backface ? -1.0f : 1.0f;
    MarkStates(ctx, gfx);
    if (ref == 0 && (ctx.capFlags & static_cast<std::uint32_t>(v3d_DrvGfxCap::TwoSidedStencil)) != 0) {
        gfx.SetCullMode(Cull::None);
        // Wrapping keeps the sum right in whatever order the faces arrive: with 8 stencil bits a
        // first step down takes 0 to 255 and the step up returns it to 0, where saturation would
        // end at 1.
        Op front = Op::IncrWrap;
        Op back = Op::DecrWrap;
        // Mirroring and the backface setting each reverse which side counts up; when both hold
        // they cancel.
        if (mirrored != m_data.backface) std::swap(front, back);
        gfx.SetStencil(0, 0, Cmp::Always, Cmp::Always, -1, Op::Keep, front, Op::Keep, Op::Keep, back, Op::Keep);
        if (m_drawTwice) {
            PaintQuick(gfx, 0);
            // The copy with w 1 or -1 counts with up and down exchanged against the copy with w 0.
            gfx.SetStencil(0, 0, Cmp::Always, Cmp::Always, -1, Op::Keep, back, Op::Keep, Op::Keep, front, Op::Keep);
            PaintQuick(gfx, -s);
        } else {
            PaintQuick(gfx, s);
        }
        return;
    }
    const Cull first = mirrored == m_data.backface ? Cull::CounterClockwise : Cull::Clockwise;
    const Cull second = Other(first);
    // Without mirroring or backface, a double paint in the upward stage culls CounterClockwise at
    // w 0 and Clockwise at w -1; the downward stage exchanges the two.
    auto draws = [&](Cull a, Cull b) {
        if (m_drawTwice) {
            gfx.SetCullMode(a);
            PaintQuick(gfx, 0);
            gfx.SetCullMode(b);
            PaintQuick(gfx, -s);
        } else {
            gfx.SetCullMode(a);
            PaintQuick(gfx, s);
        }
    };
    // Up before down, as in MarkProcessor, because the downward stage stops at the reference.
    Stencil(gfx, ref, Cmp::LessEqual, Op::IncrSat, Op::Keep);
    draws(first, second);
    Stencil(gfx, ref, Cmp::Less, Op::DecrSat, Op::Keep);
    draws(second, first);
}

void zt_CEngShaderShVolSimpleJob::DrawQuick(const v3d_CEngRenderJobCtx& ctx, int ref) {
    v3d_CDrvGfxEng& gfx = *ctx.gfx;
    const float s = m_data.backface ? -1.0f : 1.0f;
    CommonStates(ctx, gfx);
    gfx.SetDepthFunc(Cmp::Always);
    Stencil(gfx, ref, Cmp::Less, Op::Replace, Op::Replace);
    if (m_drawTwice) {
        // True when exactly one of the two settings holds; the two copies take opposite cull modes
        // either way.
        const bool swapped = ctx.view->mirrored != m_data.backface;
        gfx.SetCullMode(swapped ? Cull::CounterClockwise : Cull::Clockwise);
        PaintQuick(gfx, 0);
        gfx.SetCullMode(swapped ? Cull::Clockwise : Cull::CounterClockwise);
        PaintQuick(gfx, -s);
    } else {
        gfx.SetCullMode(Cull::CounterClockwise);
        PaintQuick(gfx, s);
    }
}

// ---- definition

zt_CEngShaderShVolSimpleDef::zt_CEngShaderShVolSimpleDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                         v3d_CEngShaderFactory* childFactory, v3d_CUtilQlmChunk* params)
    : v3d_CEngShaderShVolDefBase(env, nullptr, nullptr) {
    // The base starts with neither data nor child, since both come out of the parameters read
    // here; env is dereferenced below and must not be null.
    v3d_CUtilPtr<zt_CEngShaderShVolSimpleData> d = new zt_CEngShaderShVolSimpleData;
    d->info = info;
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    v3d_CUtilStr typeInfo;
    fields.ExtractStr(d->childType, typeInfo, "child_type", true, v3d_CUtilStr());
    const v3d_CUtilQlmChunkPtr childParams = fields.ExtractChunk("child_param", true);
    d->methodMask = fields.ExtractInt("method_mask", false, 1);
    ShVol_ReadSimpleShadow(fields, *d);
    m_data = d;
    // The child is made at its own type's position, so that an unknown type is told where it is named.
    m_child = v3d_EngCreateShaderDef(childFactory, typeInfo.IsEmpty() ? info : typeInfo, v3d_CUtilStr(), d->childType,
                                     childFactory, childParams.Get());
}

void zt_CEngShaderShVolSimpleDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void zt_CEngShaderShVolSimpleDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                           v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    ChildBound(centre, halfExtents, params, modelDef, finalData);
    // The light may stand in any direction, so every axis grows by the full length: half extents
    // (1, 2, 1) with length 10 give (11, 12, 11).
    if (m_child) halfExtents = halfExtents + Vec3{m_data->length, m_data->length, m_data->length};
}

std::uint32_t zt_CEngShaderShVolSimpleDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                         bool finalData) {
    return ChildMethods(params, modelDef, finalData);
}

void zt_CEngShaderShVolSimpleDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                            v3d_CEngGfxEnv* gfxEnv) {
    result = new zt_CEngShaderShVolSimpleGfx(*this, changes, gfxEnv);
}
