/*
 * Turns the triangles of a mesh into sprites and draws them through a quad batch. The parsed
 * parameters sit in one shared, counted record; reloading the colour table replaces the bitmap
 * inside that record, so the next draw uses it without new instances being built. For a render,
 * `CreateJob` prepares the pose and lights, `Enlist` adds the pass, and `Perform` computes the
 * particles in model space, lights them on the CPU, sets the device state and builds the quads.
 * The random numbers come from a generator started afresh for each computation, so the order in
 * which they are drawn is part of the look.
 */
#include "eng/special/partic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "comp/core/res_mgr.h"
#include "drv/util/load_bitmap.h"
#include "drv/util/quad_batch.h"
#include "eng/interf/shader_prog.h"
#include "eng/special/special_child.h"
#include "eng/special/special_math.h"
#include "frm/eng/paint/paint_keywords.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/render_util.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"
#include "util/stream/stream.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

// Serves both as the one method `Enlist` answers to and as the bit `GetMethodMask` reports, so the
// two stay in step.
constexpr std::uint32_t kPaint = static_cast<std::uint32_t>(v3d_EngKind::PaintMain);

Vec3 Mul(const Vec3& a, const Vec3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

/// Pixel (column, row) as four floats from 0 to 1; the bytes are red, green, blue, alpha.
Vec4 TablePixel(const v3d_CUtilBitmap& table, int column, int row) {
    // Copying the bytes in memory order makes the first byte red whatever the byte order of the
    // machine. Bytes 255, 51, 0, 255 give (1, 0.2, 0, 1).
    const std::uint32_t pixel = table.At(column, row);
    std::uint8_t bytes[4];
    std::memcpy(bytes, &pixel, sizeof bytes);
    return {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
}

// Scales a coordinate to the table's extent, rounds to the nearest index and clamps at both ends.
// With extent 4, 0.5 gives 2, while 0.9 gives 3.6, rounds to 4 and is clamped to 3. Negative
// coordinates and NaN fail the comparison and give 0, and the 1e9 cap keeps the rounded value
// within int. The extent must be at least 1, or the result is -1.
int TableIndex(float coord, int extent) {
    const int at = coord > 0 ? static_cast<int>(std::lround(std::min(coord * extent, 1e9f))) : 0;
    return std::min(at, extent - 1);
}

/// Emission plus, for each light, its colour times the material's diffuse colour, weakening linearly
/// to 0 at its range; ambient added once. Alpha stays.
Vec4 LightFactor(const v3d_CEngUtilMaterial& material, std::span<const v3d_CDrvGfxLight> lights, const Vec3& at) {
    Vec3 sum = material.emission + material.ambient;
    for (const v3d_CDrvGfxLight& light : lights) {
        const float d = (light.position - at).GetLength();
        // With range 10, a light 4 away counts 0.6 and one 12 away counts 0. A range of 0 or less
        // means no weakening with distance, which also avoids the division by zero.
        const float att = light.range > 0 ? std::max(0.0f, 1 - d / light.range) : 1.0f;
        sum = sum + Mul(light.colour, material.diffuse) * att;
    }
    return {sum.x, sum.y, sum.z, 1};
}

}  // namespace

// Shares the definition's parameter record instead of copying it, so a reloaded colour table
// reaches this graphics side too.
v3d_CEngShaderSpecialParticDataGfx::v3d_CEngShaderSpecialParticDataGfx(const v3d_CEngShaderSpecialParticDataDef& def,
                                                                       v3d_CUtilNotifyStore* changes,
                                                                       v3d_CEngGfxEnv* gfxEnv, v3d_CEngShaderEnv* env)
    : data(def.data), spriteTex(v3d_EngCreateTexGfx(def.spriteTex.Get(), gfxEnv)) {
    v3d_CEngShaderProgFactory* progs = env != nullptr ? env->GetShaderProgFactory() : nullptr;
    // Without a factory or a program name `prog` stays null, and `Perform` then draws with program
    // id 0.
    if (progs != nullptr && !data->progName.IsEmpty())
        progs->CreateProgGfx(prog, data->info, changes, gfxEnv, data->progName);
}

// The instance id is not needed: instances differ in nothing but the job they are given, and share
// the per-device record.
void v3d_CEngShaderSpecialParticGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) {
    result = new v3d_CEngShaderSpecialParticInst(m_data.Get());
}

// Returns the instance itself, so no job object is allocated and the instance must outlive the
// render. This works because what belongs to one render is kept in the render job, not in the
// instance.
v3d_CEngShaderJob* v3d_CEngShaderSpecialParticInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job == nullptr) return nullptr;
    EngUtil_JobEnsurePoseQueryEx(*job);
    const v3d_CEngShaderSpecialParticData& data = *m_gfx->data;
    // The condition matches the one in `Perform`, which reads the job's lights only for an enabled
    // material. Change both together, or the particles are lit from a list nobody filled here.
    if (data.material && data.material->enabled) EngUtil_JobCollectLights(*job, nullptr, data.entireEffects);
    return this;
}

void v3d_CEngShaderSpecialParticInst::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                             v3d_CEngRenderList& list) {
    const v3d_CEngShaderSpecialParticData& data = *m_gfx->data;
    // The method must be exactly the main paint, while the selector needs just one bit in common
    // with the mask. With the default mask 1, selector 3 passes and selector 2 does not.
    if (method != kPaint || (selector & data.methodMask) == 0) return;
    EngUtil_AddKeyedPass(list, job, this, data.keyGroup, EngUtil_JobOrderValue(*job), 0);
}

// Sets up the device for the quads. The job's context and its graphics engine must exist, which
// `Perform` has checked; the view may be null and then counts as not mirrored, with depth bias 0.
void v3d_CEngShaderSpecialParticInst::SetDeviceState(v3d_CEngRenderJob& job, int texId, int progId, float t) const {
    const v3d_CEngShaderSpecialParticData& data = *m_gfx->data;
    v3d_CEngRenderJobCtx& jobCtx = *job.jobCtx;
    v3d_CDrvGfxEng& gfx = *jobCtx.gfx;
    const bool mirrored = jobCtx.view != nullptr && jobCtx.view->mirrored;
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    // A mirrored view reverses the winding of the quads on screen, so the culled side has to be
    // swapped or the sprites would vanish in mirrors.
    gfx.SetCullMode(EngUtil_SwapCullMode(v3d_DrvGfxCull::Clockwise, mirrored));
    gfx.SetDepthFunc(data.depthTest);
    gfx.SetDepthWrite(data.depthWrite);
    gfx.SetDepthBias(jobCtx.view != nullptr ? jobCtx.view->depthBias : 0);
    // Lighting is already multiplied into the particle colours by `Perform`; device lights left on
    // would apply it a second time.
    gfx.ClearLights();
    gfx.SetDepthTest(true);
    EngSpecial_SetPassStencil(jobCtx);
    EngUtil_JobSetFog(jobCtx, data.fogEnable, data.fogBlack);
    gfx.SetBlend(data.blendSrc, data.blendDest);
    gfx.SetAlphaTest(v3d_DrvGfxCompare::Always, 0);
    gfx.SetTex(0, texId);
    gfx.ResetTex(1);
    // The quads span the texture exactly from 0 to 1, so clamping keeps the filter from blending
    // in texels of the opposite edge.
    gfx.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::LinearMipLinear, v3d_DrvGfxFilter::LinearMipLinear);
    // The corners are handed over already transformed by the job's transformation, so world and
    // view must be identity; otherwise the points would be transformed twice.
    gfx.ResetTransf(v3d_DrvGfxTransf::World, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
    // The sprites' coordinates are their own, whatever texture matrix another pass left on the stage.
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    if (progId != 0) {
        // The program receives the animation phase of the whole instance in all four components,
        // not the phase of a single particle, which may differ when "asynch" is set.
        const Vec4 phase{t, t, t, t};
        gfx.SetProgParam({&phase, 1});
    } else {
        gfx.SetProgParam({});
    }
}

v3d_EngPerformValue v3d_CEngShaderSpecialParticInst::Perform(const v3d_CEngRenderPass& entry,
                                                             v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->gfx == nullptr || job->jobCtx->memStack == nullptr)
        return value;
    v3d_CEngRenderJobCtx& jobCtx = *job->jobCtx;
    const v3d_CEngShaderSpecialParticData& data = *m_gfx->data;
    // The skinned geometry wins when there is one, so the sprites follow the deformed surface.
    const v3d_CEngModelMesh* mesh = job->skinnedGeom != nullptr ? job->skinnedGeom : job->plainGeom;
    if (mesh == nullptr) return value;
    v3d_CUtilMemStack& stack = *jobCtx.memStack;
    // Must stay ahead of the allocations below: the particle arrays live in this frame. The quad
    // batch is declared later and therefore destroyed before the frame is released.
    const v3d_CUtilMemStackFrame frame(stack);

    const float t = EngUtil_InstModePhase(*job, data.animSlot, data.animVel, 0);
    const v3d_CEngSpecialParticles particles = EngSpecial_ComputeParticles(data, mesh, t, stack);
    if (particles.positions.empty()) return nullptr;
    if (data.material && data.material->enabled) {
        const std::span<const v3d_CDrvGfxLight> lights(job->lights.GetData(),
                                                       static_cast<std::size_t>(job->lights.GetCount()));
        for (std::size_t i = 0; i < particles.positions.size(); ++i) {
            // The particle is moved by the job's transformation before it is measured against the
            // light positions. The arrays belong to this call, so the colours can be changed in
            // place; the product is not clamped here.
            const Vec4 f = LightFactor(*data.material, lights, job->transf.TransformPoint(particles.positions[i]));
            Vec4& c = particles.colours[i];
            c = {c.x * f.x, c.y * f.y, c.z * f.z, c.w * f.w};
        }
    }

    // The sprite texture comes first, then the job's own first texture, then the context's
    // default. The job's textures are fetched only if the sprite texture yields id 0.
    int texId = m_gfx->spriteTex ? m_gfx->spriteTex->GetTexId(0) : 0;
    if (texId == 0) {
        EngUtil_JobFetchTextures(*job);
        if (job->texCount > 0 && job->texIds != nullptr) texId = job->texIds[0];
    }
    if (texId == 0) texId = jobCtx.defaultTexId;
    const int progId = m_gfx->prog && m_gfx->prog->IsValid() ? m_gfx->prog->GetProgId() : 0;
    SetDeviceState(*job, texId, progId, t);

    v3d_CDrvUtilQuadBatch quads(data.info.GetChars(), &stack, jobCtx.gfx, 1, progId);
    quads.Reserve(static_cast<int>(particles.positions.size()));
    for (std::size_t i = 0; i < particles.positions.size(); ++i) {
        const Vec3 p = job->transf.TransformPoint(particles.positions[i]);
        // The hash depends on the particle's index alone, so each sprite keeps its rotation from
        // frame to frame. Skipped triangles keep their index too, which is why they must not be
        // removed from the arrays.
        const auto h = static_cast<float>(EngUtil_HashUnit(static_cast<std::uint32_t>(i)));
        const float s = EngUtil_Wave(h) * particles.sizes[i];
        const float c = EngUtil_WaveShifted(h) * particles.sizes[i];
        // Each corner offset is the previous one turned by a quarter, (x, y) to (y, -x), so the
        // four form a square around p for whatever s and c. With s = 0 and c = 2 they are (0, 2),
        // (2, 0), (0, -2) and (-2, 0). Offsets touch x and y only, which keeps the sprite parallel
        // to the screen. Size 0 collapses the corners into one point. Their order fixes the
        // winding that culling depends on.
        const v3d_CDrvUtilQuadCorner corners[4] = {{p.x + s, p.y + c, p.z, 0, 0},
                                                   {p.x + c, p.y - s, p.z, 1, 0},
                                                   {p.x - s, p.y - c, p.z, 1, 1},
                                                   {p.x - c, p.y + s, p.z, 0, 1}};
        quads.AddQuad(corners, particles.colours[i]);
    }
    quads.Flush();
    // The state set here is none of a paint pass's.
    return nullptr;
}

// ---- parameters

v3d_CEngShaderSpecialParticData::v3d_CEngShaderSpecialParticData(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                                 v3d_CUtilQlmChunk* params)
    : info(info), m_env(env), m_tableObserver(this, &v3d_CEngShaderSpecialParticData::LoadColourTable) {
    v3d_CUtilMsgHandler* handler = env->GetMsgHandler();
    v3d_CUtilQlmExtract fields(handler, params);
    int mask = 1;
    fields.Get("method_mask", mask, 1).Require("key_group", keyGroup, 0);
    methodMask = static_cast<std::uint32_t>(mask);
    fields.Get("method_effects", methodEffects, false).Get("entire_effects", entireEffects, false);
    v3d_CUtilStr keyword, keywordInfo;
    fields.ExtractStr(keyword, keywordInfo, "depth_test", false, {});
    // Each keyword is parsed right after it is extracted, because the same two strings are reused
    // for the next one.
    depthTest = EngUtil_ParseCompareMode(handler, keywordInfo, keyword, v3d_DrvGfxCompare::LessEqual);
    fields.Get("depth_write", depthWrite, true);
    // The material may remain null, so users test the pointer before its enabled flag.
    v3d_CEngUtilMaterial::Read(material, handler, fields.ExtractChunk("material", false).Get());
    fields.Get("fog_enable", fogEnable, false).Get("fog_black", fogBlack, false);
    fields.ExtractStr(keyword, keywordInfo, "blend_mode_src", true, {});
    blendSrc = EngUtil_ParseBlendMode(handler, keywordInfo, keyword, v3d_DrvGfxBlend::One);
    fields.ExtractStr(keyword, keywordInfo, "blend_mode_dest", true, {});
    blendDest = EngUtil_ParseBlendMode(handler, keywordInfo, keyword, v3d_DrvGfxBlend::Zero);
    fields.Require("anim_slot", animSlot, -1)
        .Require("anim_vel", animVel, 0.0f)
        .Require("color_tex", colourTexName)
        .Require("partic_tex", particTexName)
        .Require("size", size, 0.0f)
        .Require("color", colour, {0, 0, 0})
        .Require("alpha", alpha, 0.0f)
        .Require("asynch", asynch, 0)
        .Require("move_enable", moveEnable, false)
        .Require("move_normal", moveNormal, 0.0f)
        .Require("move_delta", moveDelta, {0, 0, 0})
        .Require("move_curve", moveCurve, {0, 0, 0})
        .Require("move_vari", moveVari, {0, 0, 0})
        .Require("move_disturb", moveDisturb, {0, 0, 0})
        .Require("fade_in_end", fadeInEnd, 0.0f)
        .Require("fade_out_start", fadeOutStart, 1.0f)
        .Require("disturb_vel", disturbVel, 0.0f)
        .Require("flicker_amp", flickerAmp, 0.0f)
        .Require("flicker_vel", flickerVel, 0.0f)
        .Get("shaderprog", progName)
        .Get("special_method", specialMethod, 0)
        .Finish();
    // Both calls rely on the fields read above: the bound on the movement values and the size, the
    // table on its resource name. The bound is computed this once, whereas the table can be loaded
    // again later.
    ComputeBound();
    LoadColourTable();
}

void v3d_CEngShaderSpecialParticData::ComputeBound() {
    Vec3 low, high;
    if (moveEnable) {
        // Finds the extreme offsets on one axis. Delta and curve are compared with 0 because a
        // particle starts its path at offset 0; the other terms can push either way. The normal
        // counts in full on each axis, since a component of a unit vector reaches at most 1. Delta
        // 2, vari 0.5, curve -3, disturb 0.25 and normal 1 give -4.75 to 3.75.
        const auto axis = [&](float delta, float vari, float curve, float disturb, float& lo, float& hi) {
            lo = std::min(delta, 0.0f) - moveNormal - std::fabs(vari) + std::min(curve, 0.0f) - disturb;
            hi = std::max(delta, 0.0f) + moveNormal + std::fabs(vari) + std::max(curve, 0.0f) + disturb;
        };
        axis(moveDelta.x, moveVari.x, moveCurve.x, moveDisturb.x, low.x, high.x);
        axis(moveDelta.y, moveVari.y, moveCurve.y, moveDisturb.y, low.y, high.y);
        axis(moveDelta.z, moveVari.z, moveCurve.z, moveDisturb.z, low.z, high.z);
    }
    // The sprite's own extent widens the range on both sides: -4.75 to 3.75 with size 0.25 becomes
    // -5 to 4, hence centre -0.5 and half extent 4.5.
    low = low - Vec3{size, size, size};
    high = high + Vec3{size, size, size};
    boundCentre = (low + high) * 0.5f;
    boundHalf = (high - low) * 0.5f;
}

void v3d_CEngShaderSpecialParticData::LoadColourTable() {
    // Cleared first, so that each early return below, also during a reload, leaves no table rather
    // than an outdated one.
    colourTable = nullptr;
    v3d_CDrvResMgr* resMgr = m_env ? m_env->GetResMgr() : nullptr;
    if (resMgr == nullptr || colourTexName.IsEmpty()) return;
    v3d_CUtilPtr<v3d_CUtilStream> stream;
    bool final = false;
    // Passing the observer ties this request to later changes of the resource, which lead back
    // into this method.
    resMgr->GetResource(stream, final, &m_tableObserver, info, colourTexName, false,
                        v3d_DrvResGenerosity::AllowPartial);
    if (!stream || stream->IsAtEnd()) return;
    // A report of an unreadable table must not end the scene; the table then stays empty.
    try {
        colourTable = v3d_DrvUtilLoadBitmap(m_env->GetMsgHandler(), info, m_env->GetBitmapParser(), stream.Get(), {});
    } catch (const v3d_CUtilMsg&) {
        colourTable = nullptr;
    }
}

// ---- the particles

v3d_CEngSpecialParticles EngSpecial_ComputeParticles(const v3d_CEngShaderSpecialParticData& data,
                                                     const v3d_CEngModelMesh* mesh, float t, v3d_CUtilMemStack& stack) {
    if (mesh == nullptr || mesh->points.data == nullptr || mesh->indices.data() == nullptr) return {};
    // Integer division drops an incomplete last triangle: 8 indices make 2 particles.
    const std::size_t count = mesh->indices.size() / 3;
    if (count == 0) return {};
    // The cap of 16777216 particles keeps the count, and the index 3 * k + 2 in the loop, well
    // within int.
    const auto n = static_cast<int>(std::min<std::size_t>(count, 1u << 24));
    // The arrays belong to the caller's stack frame, so the result must not be used after that
    // frame ends.
    v3d_CEngSpecialParticles out{{stack.AllocItems<Vec3>(n), static_cast<std::size_t>(n)},
                                 {stack.AllocItems<float>(n), static_cast<std::size_t>(n)},
                                 {stack.AllocItems<Vec4>(n), static_cast<std::size_t>(n)}};
    const auto vertexCount = static_cast<std::size_t>(std::max(mesh->vertexCount, 0));
    const v3d_CEngModelTexLayer* layer = !mesh->texLayers.empty() ? &mesh->texLayers[0] : nullptr;
    const v3d_CUtilVec2<float>* coords = layer != nullptr ? layer->coords.data : nullptr;
    const v3d_CUtilBitmap* table = data.colourTable.Get();
    // A table without pixels counts as no table; `TableIndex` could not give a valid index for it.
    const bool useTable = table != nullptr && table->GetWidth() > 0 && table->GetHeight() > 0;
    // Constructed anew on each call, so it repeats the same sequence every frame and each particle
    // gets the same numbers again. Adding, removing or reordering a draw inside the loop changes
    // the look of the particles after it, and a draw that depended on the phase would make them
    // jump.
    v3d_CEngSpecialRandom random;

    for (int k = 0; k < n; ++k) {
        const std::size_t i0 = mesh->indices[3 * k], i1 = mesh->indices[3 * k + 1], i2 = mesh->indices[3 * k + 2];
        // Defaults are stored before the index check, so a skipped triangle still has defined
        // values for the lighting and quad loops.
        out.positions[k] = {};
        out.sizes[k] = 0;
        out.colours[k] = {};
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        float m = t;
        // Gives each particle its own start in the cycle. With random 0.75, asynch 2 and t 0.25
        // the sum 1.25 becomes phase 0.25. As asynch is an integer, t = 0 and t = 1 lead to the
        // same phase, so the animation loops without a jump. With asynch 0 the particles run in
        // step.
        if (data.asynch > 0) m = EngSpecial_Frac(random.Next01() + static_cast<float>(data.asynch) * t);
        const Vec3* pts = mesh->points.data;
        const Vec3 centroid = (pts[i0] + pts[i1] + pts[i2]) * (1.0f / 3);
        Vec3 p = centroid;
        if (data.moveEnable) {
            Vec3 v = data.moveDelta;
            // A mesh without normals simply loses this share of the movement.
            if (const Vec3* nrm = mesh->normals.data)
                v = v + (nrm[i0] + nrm[i1] + nrm[i2]) * (1.0f / 3) * data.moveNormal;
            // With no variation the generator is not advanced, so switching "move_vari" on also
            // shifts the numbers used after it.
            if (!data.moveVari.IsZero()) v = v + Mul(random.NextVec3(), data.moveVari);
            // The path is a parabola over the phase. On one axis, centroid 1, v 2 and curve -3
            // give 1 + 1 - 0.75 = 1.25 at m = 0.5, and 0 at m = 1.
            p = centroid + v * m + data.moveCurve * (m * m);
            const Vec3 d = Mul(random.NextVec3(), data.moveDisturb);
            // The random offset keeps neighbouring particles from swinging in unison; the
            // direction d stays fixed for a particle while w moves it back and forth.
            const float w = EngUtil_Wave(random.Next01() + m * data.disturbVel);
            p = p + d * w;
        }
        Vec4 c{data.colour.x, data.colour.y, data.colour.z, data.alpha};
        if (useTable) {
            // Without texture coordinates every particle takes the table's first pixel.
            int column = 0, row = 0;
            if (coords != nullptr) {
                const v3d_CUtilVec2<float> uv = (coords[i0] + coords[i1] + coords[i2]) * (1.0f / 3);
                column = TableIndex(uv.x, table->GetWidth());
                row = TableIndex(uv.y, table->GetHeight());
            }
            const Vec4 px = TablePixel(*table, column, row);
            c = {c.x * px.x, c.y * px.y, c.z * px.z, c.w * px.w};
        }
        // The fade is applied to the size below, not to the alpha, so particles grow in and shrink
        // away whatever the blend mode.
        const float fade = EngSpecial_ParticleFade(m, data.fadeInEnd, data.fadeOutStart);
        const float r = random.Next01();
        out.positions[k] = p;
        out.colours[k] = c;
        // Flicker only reduces the size for a wave between -1 and 1 and a positive amplitude. With
        // size 2, amplitude 0.5 and no fading, wave -1 gives 2, wave 0 gives 1.5 and wave 1 gives
        // 1.
        out.sizes[k] = data.size * (1 - (EngUtil_Wave(m * data.flickerVel + r) + 1) * data.flickerAmp * 0.5f) * fade;
    }
    return out;
}

// ---- the definition

v3d_CEngShaderSpecialParticDataDef::v3d_CEngShaderSpecialParticDataDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                                       const v3d_CUtilStr& resBase,
                                                                       v3d_CUtilQlmChunk* params)
    : data(new v3d_CEngShaderSpecialParticData(env, info, params)) {
    // Without a name the definition stays null, and drawing falls back on the job's own texture.
    if (!data->particTexName.IsEmpty())
        spriteTex = v3d_EngCreateTexDef(env->GetTexFactory(), info, resBase, data->particTexName);
}

v3d_CEngShaderSpecialParticDef::v3d_CEngShaderSpecialParticDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                               const v3d_CUtilStr& resBase, v3d_CUtilQlmChunk* params)
    : m_env(env), m_data(new v3d_CEngShaderSpecialParticDataDef(env, info, resBase, params)) {}

void v3d_CEngShaderSpecialParticDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                              v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    // Has to come first, since it fills in the two values that are extended below.
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
    // Adding centres and half extents gives the box of every model point moved by every possible
    // offset. Model centre 1 and half 2 (-1 to 3) with offset centre -0.5 and half 4.5 (-5 to 4)
    // give 0.5 and 6.5, which is -6 to 7.
    centre = centre + m_data->data->boundCentre;
    halfExtents = halfExtents + m_data->data->boundHalf;
}

std::uint32_t v3d_CEngShaderSpecialParticDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef,
                                                            bool finalData) {
    // The main paint is reported whatever the model says, because that is where the sprites are
    // drawn; the model's own methods are kept alongside.
    return kPaint | v3d_EngModelMethods(modelDef, finalData);
}

void v3d_CEngShaderSpecialParticDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                               v3d_CEngGfxEnv* gfxEnv) {
    // Each graphics environment gets its own device record, while the parameters behind it remain
    // shared. The environment was kept by the definition for this call, which needs its program
    // factory.
    result = new v3d_CEngShaderSpecialParticGfx(
        new v3d_CEngShaderSpecialParticDataGfx(*m_data, changes, gfxEnv, m_env.Get()));
}
