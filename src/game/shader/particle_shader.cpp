/*
 * Turns the triangles of a posed model mesh into textured squares facing the camera that drift,
 * fade and flicker with an animation phase. The definition reads the keys once and shares that
 * data object with the graphics side and its instances, which act as their own jobs. For a frame,
 * CreateJob obtains the pose and lights, Enlist adds the keyed paint pass, and Perform computes
 * the particles, lights them, sets the device state and draws. No particle state survives a frame:
 * positions follow from the phase and a random sequence restarted from the same seed. CreateJob
 * has to run before Perform, which reads what it gathered.
 */
#include "game/shader/particle_shader.h"

#include <algorithm>
#include <cmath>

#include "drv/util/quad_batch.h"
#include "eng/interf/model.h"
#include "eng/shader_std/light_record.h"
#include "frm/eng/paint/paint_keywords.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_util.h"
#include "game/shader/fullscreen_fx.h"
#include "game/shader/shader_util.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

// Componentwise product, used to give a random direction its own range on x, y and z.
Vec3 Mul(const Vec3& a, const Vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

/// Three values in [-1, 1] from the state, which advances by 3.
Vec3 RandomVec3(std::uint32_t& state) {
    // The engine call takes a signed seed by reference, so the state is copied out and written
    // back; without the write-back the next draw would repeat the same values.
    auto seed = static_cast<std::int32_t>(state);
    const Vec3 v = EngUtil_RandomVec3(seed);
    state = static_cast<std::uint32_t>(seed);
    return v;
}

/// The opacity over the cycle: rising to 1 until fadeInEnd, falling to 0 after fadeOutStart.
float Fade(float t, float fadeInEnd, float fadeOutStart) {
    // For t from 0 to 1 neither division meets a zero: a fadeInEnd of 0 has no t below it and a
    // fadeOutStart of 1 has no t above it. With limits 0.2 and 0.6, t = 0.1 gives 0.5, t = 0.4
    // gives 1 and t = 0.9 gives 0.1 / 0.4 = 0.25.
    if (t < fadeInEnd) return t / fadeInEnd;
    if (t > fadeOutStart) return (1 - t) / (1 - fadeOutStart);
    return 1;
}

/// True when the square of half-size s round the view-space centre lies wholly beyond one of the
/// projection's left, right, bottom or top sides.
bool OutsideSides(const v3d_CUtilMat4x4<float>& proj, const Vec3& p, float s) {
    // The flags start true and are cleared by the first corner that is not beyond that side. The
    // absolute value lets a negative size describe the same square.
    s = std::fabs(s);
    bool left = true, right = true, bottom = true, top = true;
    for (int k = 0; k < 4; ++k) {
        const float x = p.x + ((k & 1) != 0 ? s : -s);
        const float y = p.y + ((k & 2) != 0 ? s : -s);
        const float cx = proj.At(0, 0) * x + proj.At(0, 1) * y + proj.At(0, 2) * p.z + proj.At(0, 3);
        const float cy = proj.At(1, 0) * x + proj.At(1, 1) * y + proj.At(1, 2) * p.z + proj.At(1, 3);
        const float w = proj.At(3, 0) * x + proj.At(3, 1) * y + proj.At(3, 2) * p.z + proj.At(3, 3);
        // Comparing with w instead of dividing by it needs no special case for w = 0. All four
        // corners must fail the same side; a large square whose corners lie beyond different sides
        // is kept, since it may still cover the screen.
        left = left && cx < -w;
        right = right && cx > w;
        bottom = bottom && cy < -w;
        top = top && cy > w;
    }
    return left || right || bottom || top;
}

// Skinned geometry wins over the plain mesh; the result is null when the job has neither, which
// Perform checks.
const v3d_CEngModelMesh* PosedMesh(const v3d_CEngRenderJob& job) {
    return job.skinnedGeom != nullptr ? job.skinnedGeom : job.plainGeom;
}

}  // namespace

// ---- the particles

ShaderZantorParticles ShaderZantorPartic_Compute(const ShaderZantorParticData& d, const v3d_CEngModelMesh* mesh,
                                                 float t, float fade, v3d_CUtilMemStack& stack) {
    // Makes one particle per index triple, in the mesh's own space. An empty result means there is
    // nothing to draw; a missing mesh, points or indices, or fewer than three indices, all lead
    // there.
    if (mesh == nullptr || mesh->points.data == nullptr || mesh->indices.data() == nullptr) return {};
    const std::size_t n = mesh->indices.size() / 3;
    if (n == 0) return {};
    const auto count = static_cast<int>(n);
    // The three arrays come from the caller's memory stack and are valid only until the caller's
    // stack frame is released. They run in parallel, with entry i belonging to triangle i.
    ShaderZantorParticles out{
        {stack.AllocItems<Vec3>(count), n}, {stack.AllocItems<float>(count), n}, {stack.AllocItems<Vec4>(count), n}};
    const auto vertexCount = static_cast<std::size_t>(std::max(mesh->vertexCount, 0));
    const Vec3* points = mesh->points.data;
    const Vec3* normals = mesh->normals.data;
    const bool vari = !d.moveVari.IsZero();
    // One random state runs through all particles and starts at 0 on each call, so a particle
    // draws the same numbers every frame. Adding, removing or reordering a draw below changes the
    // look of the particles after it, and a draw that depended on the phase would make them jump.
    std::uint32_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t a = mesh->indices[3 * i], b = mesh->indices[3 * i + 1], e = mesh->indices[3 * i + 2];
        // A triangle with an index outside the vertex array keeps its slot and its random draws,
        // but starts at the origin and gets size 0, which DrawSprites skips.
        const bool whole = a < vertexCount && b < vertexCount && e < vertexCount;
        float phase = t;
        // Gives the particle its own offset in the cycle. As asynch is an integer, the motion is
        // continuous when t wraps from 1 to 0: with offset 0.3 and asynch 2, t = 0.6 gives 1.5,
        // wrapped to 0.5, while t = 0 and t = 1 both give 0.3.
        if (d.asynch >= 1)
            phase = shader::ShaderUtil_WrapPositive(shader::ShaderUtil_NextRandom(k) + static_cast<float>(d.asynch) * t,
                                                    1.0f);
        const Vec3 start = whole ? (points[a] + points[b] + points[e]) * 0.33333334f : Vec3{};
        Vec3 p = start;
        if (d.moveEnable) {
            Vec3 v = d.moveDelta;
            if (normals != nullptr && whole)
                v = v + (normals[a] + normals[b] + normals[e]) * 0.33333334f * d.moveNormal;
            if (vari) v = v + Mul(d.moveVari, RandomVec3(k));
            // The velocity acts linearly and the curve with the square of the phase, which bends
            // the path. On one axis, v = 2 and a curve of -2 give an offset of 1 - 0.5 = 0.5 at
            // phase 0.5 and 0 at phase 1.
            p = start + v * phase + d.moveCurve * (phase * phase);
            // The direction is fixed for the particle and only the wave factor changes with the
            // phase, so the disturbance swings along one line through the path.
            const Vec3 r2 = RandomVec3(k);
            const float w = EngUtil_Wave(shader::ShaderUtil_NextRandom(k) + phase * d.disturbVel);
            p = p + Mul(d.moveDisturb, r2) * w;
        }
        // The particle's own fade and the instance's fade are multiplied, and the product drives
        // both opacity and size.
        const float g = Fade(phase, d.fadeInEnd, d.fadeOutStart) * fade;
        const float z = EngUtil_Wave(d.flickerVel * phase + shader::ShaderUtil_NextRandom(k));
        out.centres[i] = p;
        out.colours[i] = {d.colour.x, d.colour.y, d.colour.z, d.alpha * g};
        // A particle grows as it becomes transparent: at g = 1 the first factor is 1, at g = 0 it
        // is endScale, and with endScale 10 and g = 0.25 it is 9 * 0.75 + 1 = 7.75. The flicker
        // factor is 1 at z = -1 and 1 - flickerAmp at z = 1, so it shrinks the square for a
        // positive amplitude.
        out.sizes[i] = whole ? ((d.endScale - 1) * (1 - g) + 1) * (1 - (z + 1) * d.flickerAmp * 0.5f) * d.size : 0.0f;
    }
    return out;
}

void ShaderZantorPartic_DrawSprites(v3d_CEngRenderJobCtx& jobCtx, const v3d_CUtilTranslQuat<float>& transform,
                                    const ShaderZantorParticles& particles, bool vertical, const char* name,
                                    int progId) {
    // The centres are expected untransformed, since the transform to camera space is applied here.
    // Without a view the identity stands in for the projection in the side test.
    if (jobCtx.memStack == nullptr || jobCtx.gfx == nullptr || particles.centres.empty()) return;
    const v3d_CUtilMat4x4<float> proj = jobCtx.view != nullptr ? jobCtx.view->proj : v3d_CUtilMat4x4<float>::Identity();
    v3d_CDrvUtilQuadBatch quads(name, jobCtx.memStack, jobCtx.gfx, 1, progId);
    quads.Reserve(static_cast<int>(particles.centres.size()));
    for (std::size_t i = 0; i < particles.centres.size(); ++i) {
        const float size = particles.sizes[i];
        if (size == 0) continue;
        const Vec3 p = transform.TransformPoint(particles.centres[i]);
        // Camera space looks along positive z, so a centre with negative z is behind the viewer.
        if (p.z < 0 || OutsideSides(proj, p, size)) continue;
        // Seeding with the particle's index keeps its angle the same from frame to frame, and
        // skipping other particles does not change it.
        auto state = static_cast<std::uint32_t>(i);
        const float angle = vertical ? 0.375f : shader::ShaderUtil_NextRandom(state);
        const float a = EngUtil_Wave(angle) * size;
        const float b = EngUtil_WaveShifted(angle) * size;
        // The offsets (a, b), (b, -a), (-a, -b) and (-b, a) are quarter turns of one another, so
        // the shape is a square at any angle. With a = 3 and b = 1 they are (3, 1), (1, -3), (-3,
        // -1) and (-1, 3). z stays constant, which makes the square face the camera.
        const v3d_CDrvUtilQuadCorner corners[4] = {{p.x + a, p.y + b, p.z, 0, 0},
                                                   {p.x + b, p.y - a, p.z, 1, 0},
                                                   {p.x - a, p.y - b, p.z, 1, 1},
                                                   {p.x - b, p.y + a, p.z, 0, 1}};
        quads.AddQuad(corners, particles.colours[i]);
    }
    quads.Flush();
}

// ---- instance and job

v3d_CEngShaderJob* ShaderZantorParticInst::CreateJob(v3d_CEngRenderJob* job) {
    // The instance returns itself as the job, so anything specific to a frame must live in the
    // render job and not in the instance's members.
    if (job == nullptr) return this;
    EngUtil_JobEnsurePoseQueryEx(*job);
    const ShaderZantorParticData& d = *m_gfx->data;
    if (d.IsLit()) EngUtil_JobCollectLights(*job, nullptr, d.entireEffects);
    return this;
}

void ShaderZantorParticInst::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                    v3d_CEngRenderList& list) {
    if (job == nullptr || method != shader::kShaderMethodPaint) return;
    const ShaderZantorParticData& d = *m_gfx->data;
    // The full-screen effect is requested regardless of the selector, but only from a view at
    // recursion level 0, so nested views such as reflections do not add it.
    if (d.specialMethod > 0) {
        const v3d_CEngViewRec* view = job->jobCtx != nullptr ? job->jobCtx->view : nullptr;
        if (view != nullptr && view->recursionLevel == 0) shader::FullscreenFx_AddJob(d.specialMethod, 1, this, job);
    }
    // The mask decides whether this selector gets the pass: a methodMask of 1 accepts selector 3
    // and refuses selector 2.
    if ((selector & d.methodMask) != 0)
        EngUtil_AddKeyedPass(list, job, this, d.keyGroup, EngUtil_JobOrderValue(*job), 0);
}

void ShaderZantorParticInst::SetDeviceState(v3d_CEngRenderJobCtx& jobCtx, int texId, int progId, float t) const {
    // The caller must have checked jobCtx.gfx, which is dereferenced here; a null view is allowed
    // and means no mirroring and no depth bias.
    const ShaderZantorParticData& d = *m_gfx->data;
    v3d_CDrvGfxEng& gfx = *jobCtx.gfx;
    const v3d_CEngViewRec* view = jobCtx.view;
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    // A mirrored view reverses the winding of the squares, so the culled side is swapped with it;
    // otherwise they would vanish there.
    gfx.SetCullMode(EngUtil_SwapCullMode(v3d_DrvGfxCull::Clockwise, view != nullptr && view->mirrored));
    gfx.SetDepthFunc(d.depthTest);
    gfx.SetDepthWrite(d.depthWrite);
    gfx.SetDepthBias(view != nullptr ? view->depthBias : 0);
    gfx.ClearLights();
    gfx.SetProgParam({});
    const auto stencil = static_cast<v3d_DrvGfxCompare>(jobCtx.stencilFunc);
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    // The stencil is tested with the context's settings but left unchanged, as every operation is
    // Keep.
    gfx.SetStencil(jobCtx.stencilMask, jobCtx.stencilRef, stencil, stencil, 0, keep, keep, keep, keep, keep, keep);
    EngUtil_JobSetFog(jobCtx, d.fogEnable, d.fogBlack);
    gfx.SetBlend(d.blendSrc, d.blendDest);
    gfx.SetAlphaTest(v3d_DrvGfxCompare::Always, 0);
    gfx.SetTex(0, texId);
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    // The squares use texture coordinates from 0 to 1; clamping keeps linear filtering from
    // blending in the opposite edge of the image.
    gfx.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::LinearMipLinear, v3d_DrvGfxFilter::LinearMipLinear);
    gfx.ResetTex(1);
    if (progId != 0) {
        // The program receives the instance's common phase in all four components, not the
        // per-particle phases that asynch produces.
        const Vec4 phase{t, t, t, t};
        gfx.SetProgParam({&phase, 1});
    } else {
        gfx.SetProgParam({});
    }
    // Device lights stay off because Perform has already multiplied the lighting into the particle
    // colours.
    gfx.ClearLights();
    // The squares are made in view space: neither the object's nor another pass's transform applies.
    gfx.SetTransf(v3d_DrvGfxTransf::View, 0, v3d_CUtilMat4x4<float>::Identity());
    gfx.ResetTransf(v3d_DrvGfxTransf::World, 0);
}

v3d_EngPerformValue ShaderZantorParticInst::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    // The early exits return value untouched because no device state has been changed by then.
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->gfx == nullptr || job->jobCtx->memStack == nullptr)
        return value;
    const v3d_CEngModelMesh* mesh = PosedMesh(*job);
    if (mesh == nullptr || mesh->indices.empty()) return value;
    v3d_CEngRenderJobCtx& jobCtx = *job->jobCtx;
    const ShaderZantorParticData& d = *m_gfx->data;
    v3d_CUtilMemStack& stack = *jobCtx.memStack;
    // Releases the particle arrays and the lighting scratch memory on return, so nothing allocated
    // below may be kept beyond this call.
    const v3d_CUtilMemStackFrame frame(stack);

    const float t = EngUtil_InstModePhase(*job, d.animSlot, d.animVel, 0);
    // A negative slot means no separate fade, and the factor 1 leaves the particles' own fade as
    // it is.
    const float fade = d.fadeAnimSlot >= 0 ? EngUtil_InstModePhase(*job, d.fadeAnimSlot, d.fadeAnimVel, 0) : 1.0f;
    const ShaderZantorParticles particles = ShaderZantorPartic_Compute(d, mesh, t, fade, stack);
    if (particles.centres.empty()) return value;
    if (d.IsLit()) {
        // The lights are in the camera frame, as the job's transform carries the particles.
        const std::span<const v3d_CDrvGfxLight> lights(job->lights.GetData(),
                                                       static_cast<std::size_t>(job->lights.GetCount()));
        // These transformed points serve the lighting only. DrawSprites gets the original centres,
        // as it applies the same transform itself.
        Vec3* at = stack.AllocItems<Vec3>(static_cast<int>(particles.centres.size()));
        for (std::size_t i = 0; i < particles.centres.size(); ++i)
            at[i] = job->transf.TransformPoint(particles.centres[i]);
        const std::span<const Vec4> lit =
            EngUtil_LightPoints(stack, lights, {at, particles.centres.size()}, d.material.Get(), 1.0f);
        // The light scales the colour, including alpha, in place; the double bound leaves colours
        // without a matching result unlit.
        for (std::size_t i = 0; i < lit.size() && i < particles.colours.size(); ++i) {
            Vec4& c = particles.colours[i];
            c = {c.x * lit[i].x, c.y * lit[i].y, c.z * lit[i].z, c.w * lit[i].w};
        }
    }

    // The shader's own texture comes first, then the job's first texture, and the context's
    // default replaces an id of 0. The job's textures are not consulted when an own texture
    // exists, even if its id is 0.
    int texId = m_gfx->tex ? m_gfx->tex->GetTexId(0) : 0;
    if (!m_gfx->tex) {
        EngUtil_JobFetchTextures(*job);
        if (job->texCount > 0 && job->texIds != nullptr) texId = job->texIds[0];
    }
    if (texId == 0) texId = jobCtx.defaultTexId;
    // A missing or invalid program falls back to id 0, for which SetDeviceState sends no phase.
    const int progId = m_gfx->prog && m_gfx->prog->IsValid() ? m_gfx->prog->GetProgId() : 0;
    SetDeviceState(jobCtx, texId, progId, t);
    ShaderZantorPartic_DrawSprites(jobCtx, job->transf, particles, d.vertical, d.info.GetChars(), progId);
    // The states set here are none of a paint pass's.
    return nullptr;
}

// ---- graphics side and definition

void ShaderZantorParticGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) {
    result = new ShaderZantorParticInst(m_data.Get());
}

ShaderZantorParticDef::ShaderZantorParticDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                             const v3d_CUtilStr& resBase, v3d_CUtilQlmChunk* params)
    : m_env(env), m_data(new ShaderZantorParticDataDef) {
    // This object is filled once here and then shared by pointer, so a later change would show in
    // all graphics sides and instances made from it.
    m_data->data = new ShaderZantorParticData;
    ShaderZantorParticData& d = *m_data->data;
    d.info = info;
    v3d_CUtilMsgHandler* handler = env->GetMsgHandler();
    v3d_CUtilQlmExtract fields(handler, params);
    // Read as a signed integer and converted afterwards, because Enlist tests its bits against an
    // unsigned selector.
    int mask = 1;
    fields.Get("method_mask", mask, 1).Require("key_group", d.keyGroup, 0);
    d.methodMask = static_cast<std::uint32_t>(mask);
    fields.Get("method_effects", d.methodEffects, false).Get("entire_effects", d.entireEffects, false);
    v3d_CUtilStr keyword, keywordInfo;
    fields.ExtractStr(keyword, keywordInfo, "depth_test", false, {});
    d.depthTest = EngUtil_ParseCompareMode(handler, keywordInfo, keyword, v3d_DrvGfxCompare::LessEqual);
    fields.Get("depth_write", d.depthWrite, true);
    v3d_CEngUtilMaterial::Read(d.material, handler, fields.ExtractChunk("material", false).Get());
    fields.Get("fog_enable", d.fogEnable, false).Get("fog_black", d.fogBlack, false);
    fields.ExtractStr(keyword, keywordInfo, "blend_mode_src", true, {});
    d.blendSrc = EngUtil_ParseBlendMode(handler, keywordInfo, keyword, v3d_DrvGfxBlend::One);
    fields.ExtractStr(keyword, keywordInfo, "blend_mode_dest", true, {});
    d.blendDest = EngUtil_ParseBlendMode(handler, keywordInfo, keyword, v3d_DrvGfxBlend::Zero);
    fields.Require("anim_slot", d.animSlot, -1)
        .Require("anim_vel", d.animVel, 0.0f)
        .Require("partic_tex", d.particTex)
        .Require("size", d.size, 0.0f)
        .Require("color", d.colour, {0, 0, 0})
        .Require("alpha", d.alpha, 0.0f)
        .Require("asynch", d.asynch, 0)
        .Require("move_enable", d.moveEnable, false)
        .Require("move_normal", d.moveNormal, 0.0f)
        .Require("move_delta", d.moveDelta, {0, 0, 0})
        .Require("move_curve", d.moveCurve, {0, 0, 0})
        .Require("move_vari", d.moveVari, {0, 0, 0})
        .Require("move_disturb", d.moveDisturb, {0, 0, 0})
        .Require("fade_in_end", d.fadeInEnd, 0.0f)
        .Require("fade_out_start", d.fadeOutStart, 1.0f)
        .Require("disturb_vel", d.disturbVel, 0.0f)
        .Require("flicker_amp", d.flickerAmp, 0.0f)
        .Require("flicker_vel", d.flickerVel, 0.0f)
        .Get("shaderprog", d.shaderProg)
        .Get("fade_anim_slot", d.fadeAnimSlot, -1)
        .Get("fade_anim_vel", d.fadeAnimVel, 1.0f)
        .Get("end_scale", d.endScale, 10.0f)
        .Get("vertical", d.vertical, false)
        .Get("special_method", d.specialMethod, 0)
        .Get("color_tex", d.colourTex)
        .Finish();

    Vec3 low, high;
    if (d.moveEnable) {
        const auto axis = [&](float delta, float vari, float curve, float disturb, float& lo, float& hi) {
            // The box holds offsets from the start point, so it includes 0 as well as the end of
            // the motion. For delta 2, normal 0.5, vari -1, curve -3 and disturb 0.25, lo is -4.75
            // and hi is 3.75.
            lo = std::min(0.0f, delta) - d.moveNormal - std::fabs(vari) + std::min(0.0f, curve) - disturb;
            hi = std::max(0.0f, delta) + d.moveNormal + std::fabs(vari) + std::max(0.0f, curve) + disturb;
        };
        axis(d.moveDelta.x, d.moveVari.x, d.moveCurve.x, d.moveDisturb.x, low.x, high.x);
        axis(d.moveDelta.y, d.moveVari.y, d.moveCurve.y, d.moveDisturb.y, low.y, high.y);
        axis(d.moveDelta.z, d.moveVari.z, d.moveCurve.z, d.moveDisturb.z, low.z, high.z);
    }
    // Adds the particle size on both sides. Continuing the example with size 1, the axis runs from
    // -5.75 to 4.75, giving centre -0.5 and half extent 5.25.
    low = low - Vec3{d.size, d.size, d.size};
    high = high + Vec3{d.size, d.size, d.size};
    d.boxCentre = (low + high) * 0.5f;
    d.boxHalf = (high - low) * 0.5f;

    // An empty name leaves the texture unset, which makes Perform use the job's texture.
    if (!d.particTex.IsEmpty()) m_data->tex = v3d_EngCreateTexDef(env->GetTexFactory(), info, resBase, d.particTex);
}

void ShaderZantorParticDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents, v3d_EngParamBlock,
                                     v3d_CEngModelDef* modelDef, bool finalData) {
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
    const ShaderZantorParticData& d = *m_data->data;
    // Adding centres and half extents gives the box of all sums of a point in the model's bound
    // and an offset in the particle box.
    centre = centre + d.boxCentre;
    halfExtents = halfExtents + d.boxHalf;
}

std::uint32_t ShaderZantorParticDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    // The paint bit is added whatever the model reports, since Enlist acts on that method alone.
    return shader::kShaderMethodPaint | v3d_EngModelMethods(modelDef, finalData);
}

void ShaderZantorParticDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                      v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<ShaderZantorParticDataGfx> side = new ShaderZantorParticDataGfx;
    side->data = m_data->data;
    side->tex = v3d_EngCreateTexGfx(m_data->tex.Get(), gfxEnv);
    v3d_CEngShaderProgFactory* progs = m_env->GetShaderProgFactory();
    // The program is optional; without a factory or a name, side->prog stays empty and drawing
    // goes on without one.
    if (progs != nullptr && !side->data->shaderProg.IsEmpty())
        progs->CreateProgGfx(side->prog, side->data->info, changes, gfxEnv, side->data->shaderProg);
    result = new ShaderZantorParticGfx(side.Get());
}
