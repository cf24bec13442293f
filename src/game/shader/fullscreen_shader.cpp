#include "game/shader/fullscreen_shader.h"

#include <algorithm>
#include <cmath>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/model.h"
#include "eng/interf/model_mesh.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_list.h"
#include "game/base/globals.h"
#include "game/render/gui_gfx.h"
#include "game/render/shadow_quad.h"
#include "game/shader/fullscreen_fx.h"
#include "game/shader/render_target.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"

namespace {

using Vec2 = v3d_CUtilVec2<float>;
using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;

constexpr std::uint32_t kBeginMethod = static_cast<std::uint32_t>(v3d_EngKind::EyeInsideEarly);
constexpr std::uint32_t kComposeMethod = static_cast<std::uint32_t>(v3d_EngKind::EyeInsideMain);
constexpr float kIdle = 0.001f;
constexpr float kDegrees = 0.017452778f;
// 3.1415 as the effect has always turned its reversed streaks, not pi.
constexpr float kHalfTurn = 3.1415f;
constexpr std::int32_t kTexSlot[1] = {0};

/// A mesh of one family on the frame's allocator.
const v3d_CEngModelMesh* Mesh(v3d_CUtilMemStack& stack, int vertexCount, const Vec3* points, const Vec2* coords,
                              std::span<const std::uint16_t> indices) {
    auto* counts = stack.AllocItems<std::int32_t>(2);
    counts[0] = static_cast<std::int32_t>(indices.size());
    counts[1] = vertexCount;
    auto* layer = new (stack.AllocItems<v3d_CEngModelTexLayer>(1)) v3d_CEngModelTexLayer;
    layer->coords.SetTransient(coords);
    layer->texIndexPerFamily = kTexSlot;
    auto* mesh = new (stack.AllocItems<v3d_CEngModelMesh>(1)) v3d_CEngModelMesh;
    mesh->boundHalfExtents = {1, 1, 0};
    mesh->vertexCount = vertexCount;
    mesh->indices = indices;
    mesh->familyIndexCounts = {counts, 1};
    mesh->familyVertexCounts = {counts + 1, 1};
    mesh->points.SetTransient(points);
    mesh->texLayers = {layer, 1};
    return mesh;
}

constexpr std::uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
constexpr std::uint16_t kFrameIndices[42] = {0, 1, 2, 2, 1, 3, 4, 5, 0, 5, 1, 0,  6, 4,  0,  6, 7, 0,  7, 0, 2,
                                             7, 2, 8, 8, 2, 3, 8, 3, 9, 9, 3, 11, 3, 10, 11, 3, 1, 10, 1, 5, 10};

/// Corners x0 < x1, y0 < y1; u from left to right, v from y0 to y1.
const v3d_CEngModelMesh* Quad(v3d_CUtilMemStack& stack, float x0, float y0, float x1, float y1, float uL, float uR,
                              float vB, float vT) {
    Vec3* p = stack.AllocItems<Vec3>(4);
    Vec2* t = stack.AllocItems<Vec2>(4);
    p[0] = {x0, y0, 0}, p[1] = {x0, y1, 0}, p[2] = {x1, y0, 0}, p[3] = {x1, y1, 0};
    t[0] = {uL, vB}, t[1] = {uL, vT}, t[2] = {uR, vB}, t[3] = {uR, vT};
    return Mesh(stack, 4, p, t, kQuadIndices);
}

/// The rectangle x b to d, y c to e with a border a around it; border vertices repeat the coordinate
/// of the corner they extend.
const v3d_CEngModelMesh* Frame(v3d_CUtilMemStack& stack, float a, float b, float c, float d, float e, float uL,
                               float uR, float vB, float vT) {
    Vec3* p = stack.AllocItems<Vec3>(12);
    Vec2* t = stack.AllocItems<Vec2>(12);
    const Vec3 points[12] = {{b, c, 0},     {b, e, 0},     {d, c, 0},     {d, e, 0},     {b - a, c, 0}, {b - a, e, 0},
                             {b, c - a, 0}, {d, c - a, 0}, {d + a, c, 0}, {d + a, e, 0}, {b, e + a, 0}, {d, e + a, 0}};
    const Vec2 corner[4] = {{uL, vB}, {uL, vT}, {uR, vB}, {uR, vT}};
    const int of[12] = {0, 1, 2, 3, 0, 1, 0, 2, 2, 3, 1, 3};
    for (int i = 0; i < 12; ++i) p[i] = points[i], t[i] = corner[of[i]];
    return Mesh(stack, 12, p, t, kFrameIndices);
}

// The regions of the glow and streak targets are laid out with y upwards, the way their texture
// coordinates run; the engine's device y runs downwards, so their corners are mirrored in y.
const v3d_CEngModelMesh* RegionQuad(v3d_CUtilMemStack& stack, float x0, float y0, float x1, float y1, float uL,
                                    float uR, float vB, float vT) {
    return Quad(stack, x0, -y1, x1, -y0, uL, uR, vT, vB);
}

const v3d_CEngModelMesh* RegionFrame(v3d_CUtilMemStack& stack, float a, float b, float c, float d, float e, float uL,
                                     float uR, float vB, float vT) {
    return Frame(stack, a, b, -e, d, -c, uL, uR, vT, vB);
}

int Iterations(float value) {
    // Truncated; a negative count runs nothing.
    return value > 0 ? static_cast<int>(std::min(value, 1000.0f)) : 0;
}

}  // namespace

void FullscreenFx_ResetState(v3d_CDrvGfxEng& gfx, bool clear) {
    const int batch = UnitQuad_GetBatch();
    if (batch == 0) return;
    if (clear) gfx.Clear({v3d_DrvGfxClearKeep, 0, 0, 0}, 1.0f, 0);
    constexpr auto always = v3d_DrvGfxCompare::Always;
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    gfx.SetViewport(-1, -1, 1, 1);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetCullMode(v3d_DrvGfxCull::None);
    gfx.SetDepthFunc(always);
    gfx.SetDepthTest(false);
    gfx.SetDepthBias(0);
    gfx.ClearLights();
    gfx.SetProgParam({});
    gfx.SetStencil(0, 0, always, always, 0, keep, keep, keep, keep, keep, keep);
    gfx.ClearFog();
    gfx.SetAlphaWrite(true);
    gfx.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    gfx.SetBlend(v3d_DrvGfxBlend::Zero, v3d_DrvGfxBlend::One);
    gfx.SetAlphaTest(always, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    gfx.SetTexAddress(0, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::Linear, v3d_DrvGfxFilter::Linear);
    gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    gfx.ResetTex(0);
    gfx.SetMaterialColor({0.8f, 0.3f, 0.6f, 0});
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
    gfx.Paint(nullptr, batch);
    gfx.SetDepthTest(true);
}

// ---- job

void ShaderZantorFullscreenJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                       v3d_CEngRenderList& list) {
    m_active = false;
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->view == nullptr) return;
    if (job->jobCtx->view->recursionLevel > 0) return;
    const ScreenEffectParams& e = Globals().effects;
    const ShaderZantorFullscreenData& d = m_inst.GetData();
    if (e.glowLevel < kIdle && e.streakLevel < kIdle && (e.distortionLevel < kIdle || d.chipWorkaround) &&
        std::fabs(e.contrastLevel - 0.5f) < kIdle && std::fabs(e.saturationLevel - 0.5f) < kIdle) {
        FullscreenFx_ClearJobs();
        return;
    }
    m_active = true;
    m_glowIterations = Iterations(e.glowIterations);
    m_streakIterations = Iterations(e.streakIterations);
    m_angles[0] = e.streakAngle0 * kDegrees;
    m_angles[1] = e.streakAngle1 * kDegrees + kHalfTurn;
    m_angles[2] = e.streakAngle0 * kDegrees + kHalfTurn;
    m_angles[3] = e.streakAngle1 * kDegrees;
    if ((selector & static_cast<std::uint32_t>(d.methodMask)) == 0) return;
    const float order = EngUtil_JobOrderValue(*job);
    if (method & kBeginMethod) EngUtil_AddKeyedPass(list, job, this, d.keyGroup, order, 0);
    if (method & kComposeMethod) EngUtil_AddKeyedPass(list, job, this, d.keyGroup, order, 1);
}

void ShaderZantorFullscreenJob::Begin() {
    if (!m_active || m_job == nullptr || m_job->jobCtx == nullptr || m_job->jobCtx->gfx == nullptr) return;
    v3d_CDrvGfxEng& gfx = *m_job->jobCtx->gfx;
    const bool distort = Globals().effects.distortionLevel > 0 && !m_inst.GetData().chipWorkaround;
    const int scene = distort ? 2 : 0;
    int w = 0, h = 0;
    RenderTarget_GetScreenSize(w, h);
    if (gfx.IsMultisampled()) {
        // The scene goes to the screen, copied out later; a target that a texture preparation (a
        // mirror's sub-view) ended is still the drawing target until the screen is chosen again.
        gfx.UpdateClientSize(0);
        m_sceneCopied = true;
    } else {
        const v3d_CDrvGfxTexTarget target{RenderTarget_Get(scene)->GetFixedTexId(), -1, -1};
        gfx.BeginTarget(w, h, {&target, 1});
        m_sceneCopied = false;
    }
    gfx.Clear({v3d_DrvGfxClearKeep, 0, 0, 0}, 1.0f, 0);
}

v3d_EngPerformValue ShaderZantorFullscreenJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr) return value;
    v3d_CEngRenderJobCtx& ctx = *job->jobCtx;
    if ((entry.key & 0xFFFF) == 0) {
        if (ctx.frame != nullptr && ctx.frame->beginList != nullptr && ctx.memStack != nullptr)
            ctx.frame->beginList->PushBack(*ctx.memStack, static_cast<v3d_CEngRenderBegin*>(this));
        return value;
    }
    if (!m_active || ctx.gfx == nullptr || ctx.memStack == nullptr || ctx.view == nullptr || ctx.renderCtx == nullptr ||
        !ctx.renderCtx->IsActiveBegin(ctx.frame, this))
        return value;
    Compose(ctx);
    return nullptr;
}

void ShaderZantorFullscreenJob::Compose(v3d_CEngRenderJobCtx& ctx) {
    v3d_CDrvGfxEng& gfx = *ctx.gfx;
    v3d_CUtilMemStack& stack = *ctx.memStack;
    const v3d_CEngViewRec& view = *ctx.view;
    const ScreenEffectParams& e = Globals().effects;
    const ShaderZantorFullscreenData& d = m_inst.GetData();
    const std::uint32_t frame = FullscreenFx_FrameNumber();

    // 1. Targets, transforms and the full quad.
    int iw = 0, ih = 0;
    RenderTarget_GetScreenSize(iw, ih);
    const float w = static_cast<float>(std::max(iw, 1)), h = static_cast<float>(std::max(ih, 1));
    const bool distort = e.distortionLevel > 0 && !d.chipWorkaround;
    m_slots[1] = 1;
    m_slots[2] = distort ? 0 : 2;
    m_slots[0] = distort ? 2 : 0;
    gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
    // Texture coordinates map texel centres onto pixel centres as they are: the device puts pixel
    // centres where a quad over the target samples texel centres, so no half-texel shift is added
    // (one would move every stage's picture by half a texel, and blur it).
    const v3d_CEngModelMesh* full = Quad(stack, -1, -1, 1, 1, 0, 1, 0, 1);
    const v3d_CEngModelMesh* composite = d.chipWorkaround ? Quad(stack, -(1 + 6 / w), -(1 + 6 / h), 1, 1, -0.5f / w,
                                                                 1 + 0.5f / w, -0.5f / h, 1 + 0.5f / h)
                                                          : full;

    const auto tex = [&](int slot) { return RenderTarget_Get(m_slots[slot]); };
    const auto push = [&](int slot) { ctx.frameTextures.PushBack(stack, tex(slot)); };
    const auto pop = [&](int n) { ctx.frameTextures.Resize(stack, std::max(0, ctx.frameTextures.GetCount() - n)); };
    const auto into = [&](int slot) {
        const v3d_CDrvGfxTexTarget target{tex(slot)->GetFixedTexId(), -1, -1};
        gfx.BeginTarget(iw, ih, {&target, 1});
    };
    const auto clearColour = [&] { gfx.Clear({0, 0, 0, 0}, v3d_DrvGfxClearKeep, int(v3d_DrvGfxClearKeep)); };
    const auto constants = [&](std::initializer_list<Vec4> values) {
        v3d_CUtilMemStackArray<Vec4>& params = m_job->params.vectors;
        params.Resize(stack, static_cast<int>(values.size()));
        int i = 0;
        for (const Vec4& v : values) params[i++] = v;
    };
    const auto paint = [&](int variant, int pass, const v3d_CEngModelMesh* mesh) {
        if (v3d_CEngUtilPaintVariantInst* v = m_inst.GetVariant(variant)) v->SetupPass(pass, m_job, mesh, nullptr);
    };
    const auto passes = [&](int variant) {
        v3d_CEngUtilPaintVariantInst* v = m_inst.GetVariant(variant);
        return v != nullptr ? v->GetPassCount() : 0;
    };
    const auto sceneView = [&] {
        gfx.SetDepthRange(view.viewportMin.z, view.viewportMax.z);
        gfx.SetTransf(v3d_DrvGfxTransf::Projection, 0, view.proj);
    };
    const auto performJobs = [&](std::span<const FullscreenFxEntry> jobs) {
        for (const FullscreenFxEntry& job : jobs) {
            if (job.frame != frame || job.job == nullptr || job.renderJob == nullptr) continue;
            for (int k = 0; k < job.passCount; ++k) job.job->Perform({0, job.renderJob, job.job}, nullptr);
        }
        EngUtil_SwitchJobCtx(ctx);
    };

    // 2. Glow sources drawn into the scene.
    if (e.glowGeometryFactor > 0 || e.streakGeometryFactor > 0) {
        FullscreenFx_ResetState(gfx, false);
        if (!FullscreenFx_GlowJobs().empty()) {
            sceneView();
            performJobs(FullscreenFx_GlowJobs());
            gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
            gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
        }
    }
    // 3. The scene finished.
    const v3d_CDrvGfxTexTarget sceneTarget{tex(0)->GetFixedTexId(), -1, -1};
    if (m_sceneCopied)
        gfx.CopyTargetToTex(sceneTarget);
    else
        gfx.EndTargetAlt();
    int s = 0;

    // 4. Distortion: the displacement drawn into A, then the scene displaced into B.
    if (distort) {
        push(0);
        if (!m_sceneCopied) into(1);
        clearColour();
        sceneView();
        performJobs(FullscreenFx_DistortJobs());
        gfx.SetCullMode(v3d_DrvGfxCull::None);
        gfx.SetDepthTest(false);
        gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
        gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
        gfx.ResetTex(0);
        gfx.SetBlend(static_cast<v3d_DrvGfxBlend>(8), v3d_DrvGfxBlend::Zero);  // dest_col, zero
        gfx.SetMaterialColor({0.498f, 0.498f, 0.498f, 1.0f});
        if (const int batch = UnitQuad_GetBatch()) gfx.Paint(nullptr, batch);
        gfx.SetDepthTest(true);
        if (m_sceneCopied)
            gfx.CopyTargetToTex({tex(1)->GetFixedTexId(), -1, -1});
        else
            gfx.EndTarget();
        pop(1);
        push(1);
        push(0);
        into(2);
        for (int i = 0; i < passes(kFullscreenDistort); ++i) paint(kFullscreenDistort, i, full);
        gfx.EndTarget();
        pop(2);
        s = 2;
    }

    // 5. The slots of the effects.
    const int t1 = (s + 1) % 3, t2 = (s + 2) % 3;
    const float uw = 1 / w, vh = 1 / h, hw = 0, hh = 0;

    // 6. Extraction of the glow (right quadrant) and the streak source (left quadrant) into t1.
    push(s);
    into(t1);
    clearColour();
    constants({{e.glowScreenFactor, e.glowScreenFactor, e.glowScreenFactor, e.glowScreenFactor},
               {e.glowGeometryFactor, e.glowGeometryFactor, e.glowGeometryFactor, e.glowGeometryFactor}});
    if (passes(kFullscreenGlow) > 0 && e.glowLevel > 0)
        paint(kFullscreenGlow, 0, RegionQuad(stack, 0, 0, 1, 1, 0, 1, 1, 0));
    constants({{e.streakScreenFactor, e.streakScreenFactor, e.streakScreenFactor, e.streakScreenFactor},
               {e.streakGeometryFactor, e.streakGeometryFactor, e.streakGeometryFactor, e.streakGeometryFactor}});
    if (passes(kFullscreenStreak) > 0 && e.streakLevel > 0)
        paint(kFullscreenStreak, 0, RegionQuad(stack, -1, 0, 0, 1, 0, 1, 1, 0));
    gfx.EndTarget();
    pop(1);

    // 7. Seeds into t2: the glow in the centre, the streak source in each corner, at a quarter size.
    push(t1);
    into(t2);
    clearColour();
    if (passes(kFullscreenComposite) > 0) {
        if (e.glowLevel > 0)
            paint(kFullscreenComposite, 0,
                  RegionFrame(stack, 0.25f, -0.25f, 2 * vh - 0.25f, 0.25f - 2 * uw, 0.25f, 0.5f + uw, 1 - uw, 0.5f - vh,
                              vh));
        if (e.streakLevel > 0) {
            const float sx0[4] = {-1, 0.5f, 0.5f, -1},
                        sx1[4] = {-0.5f - 2 * uw, 1 - 2 * uw, 1 - 2 * uw, -0.5f - 2 * uw};
            const float sy0[4] = {0.5f + 2 * vh, 0.5f + 2 * vh, 2 * vh - 1, 2 * vh - 1}, sy1[4] = {1, 1, -0.5f, -0.5f};
            for (int j = 0; j < 4; ++j)
                paint(kFullscreenComposite, 0,
                      RegionQuad(stack, sx0[j], sy0[j], sx1[j], sy1[j], uw, 0.5f - uw, 0.5f - vh, vh));
        }
    }
    gfx.EndTarget();
    pop(1);

    // 8. Blur iterations between t1 and t2.
    const int p[2] = {t1, t2};
    if (passes(kFullscreenComposite) > 1) {
        const int n = std::max(m_glowIterations, m_streakIterations);
        // The corner regions of the four streak directions: top-left, top-right, bottom-right, bottom-left.
        const float cx0[4] = {-1, 0.5f, 0.5f, -1}, cy0[4] = {0.5f, 0.5f, -1, -1};
        const float cu0[4] = {hw, 0.75f + hw, 0.75f + hw, hw}, cv0[4] = {0.25f + hh, 0.25f + hh, 1 + hh, 1 + hh};
        for (int i = 0; i < n; ++i) {
            push(p[(i + 1) % 2]);
            into(p[i % 2]);
            if (i == 0) clearColour();
            if (i < m_glowIterations && e.glowLevel > 0) {
                const float dd = static_cast<float>(i) + 0.5f;
                float k = e.glowIntensity * 0.25f;
                if (i == m_glowIterations - 1) k *= e.glowLevel;
                constants({{dd / w, dd / h, 0, k},
                           {dd / w, -dd / h, 0, k},
                           {-dd / w, -dd / h, 0, k},
                           {-dd / w, dd / h, 0, k}});
                paint(kFullscreenComposite, 1,
                      RegionFrame(stack, 0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.375f + hw, 0.625f + hw, 0.625f + hh,
                                  0.375f + hh));
            }
            if (i < m_streakIterations && e.streakLevel > 0) {
                const float r = std::pow(4.0f, static_cast<float>(i));
                for (int j = 0; j < 4; ++j) {
                    const float ux = std::cos(m_angles[j]) / w, uy = std::sin(m_angles[j]) / h;
                    Vec4 taps[4];
                    for (int m = 0; m < 4; ++m) {
                        const float fm = static_cast<float>(m);
                        taps[m] = {0.5f * ux + fm * r * ux, 0.5f * uy + fm * r * uy, 0,
                                   std::pow(e.streakWeight, fm * r)};
                    }
                    constants({taps[0], taps[1], taps[2], taps[3]});
                    paint(kFullscreenComposite, 1,
                          RegionQuad(stack, cx0[j], cy0[j], cx0[j] + 0.5f, cy0[j] + 0.5f, cu0[j], cu0[j] + 0.25f,
                                     cv0[j], cv0[j] - 0.25f));
                }
            }
            gfx.EndTarget();
            pop(1);
        }
    }

    // 9. The four streak directions merged into the top-left corner region.
    int streakResult = t1;
    if (m_streakIterations > 0 && e.streakLevel > 0) {
        push(p[(m_streakIterations + 1) % 2]);
        const int target = p[m_streakIterations % 2];
        const v3d_CDrvGfxTexTarget merge{RenderTarget_Get(m_slots[target])->GetFixedTexId(), -1, -1};
        gfx.BeginTarget(iw, ih, {&merge, 1});
        const float k = e.streakIntensity * e.streakLevel;
        constants({{0, 0, 0, k}, {0.75f, 0, 0, k}, {0.75f, 0.75f, 0, k}, {0, 0.75f, 0, k}});
        paint(kFullscreenComposite, 1, RegionQuad(stack, -1, 0.5f, -0.5f, 1, hw, 0.25f + hw, 0.25f + hh, hh));
        gfx.EndTarget();
        pop(1);
        streakResult = target;
    }

    // 10. The composite on the screen.
    push(s);
    push(streakResult);
    push(p[(m_glowIterations + 1) % 2]);
    gfx.UpdateClientSize(0);
    if (passes(kFullscreenComposite) > 2) {
        constants({{e.saturationColor[0], e.saturationColor[1], e.saturationColor[2], e.saturationLevel},
                   {0.5f, 0.5f, 0.5f, e.contrastLevel},
                   {0, 0, 0, e.screenLevel}});
        paint(kFullscreenComposite, 2, composite);
    }
    pop(3);
    gfx.SetDepthTest(true);
    gfx.SetDepthRange(view.viewportMin.z, view.viewportMax.z);
    gfx.SetTransf(v3d_DrvGfxTransf::Projection, 0, view.proj);
    FullscreenFx_ClearJobs();
}

// ---- instance, graphics side, definition

ShaderZantorFullscreenInst::ShaderZantorFullscreenInst(ShaderZantorFullscreenData* data,
                                                       v3d_CEngUtilPaintVariantGfx* const* variants)
    : m_data(data) {
    for (int i = 0; i < 4; ++i)
        if (variants[i] != nullptr) m_variants[i] = new v3d_CEngUtilPaintVariantInst(variants[i]);
    // A new instance starts the effect from its defaults; the screen level is the interface's.
    ScreenEffectParams& e = Globals().effects;
    const float screen = e.screenLevel;
    e = ScreenEffectParams{};
    e.screenLevel = screen;
}

v3d_CEngShaderJob* ShaderZantorFullscreenInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return nullptr;
    FullscreenFx_SetMethods(m_data->glowMethod, m_data->distortMethod);
    return new (job->jobCtx->memStack->AllocItems<ShaderZantorFullscreenJob>(1)) ShaderZantorFullscreenJob(*this, job);
}

ShaderZantorFullscreenGfx::ShaderZantorFullscreenGfx(ShaderZantorFullscreenData* data,
                                                     v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> variants[4])
    : m_data(data) {
    for (int i = 0; i < 4; ++i) m_variants[i] = variants[i];
}

void ShaderZantorFullscreenGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int) {
    v3d_CEngUtilPaintVariantGfx* variants[4];
    for (int i = 0; i < 4; ++i) variants[i] = m_variants[i].Get();
    result = new ShaderZantorFullscreenInst(m_data.Get(), variants);
}

ShaderZantorFullscreenDef::ShaderZantorFullscreenDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                     v3d_CEngShaderFactory*, v3d_CUtilQlmChunk* params)
    : m_env(env), m_data(new ShaderZantorFullscreenData) {
    ShaderZantorFullscreenData& d = *m_data;
    d.info = info;
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    d.methodMask = fields.ExtractInt("method_mask", false, 1);
    d.keyGroup = fields.ExtractInt("key_group", true, 0);
    d.glowMethod = fields.ExtractInt("glow_method_paint", true, 0);
    d.distortMethod = fields.ExtractInt("distort_method_paint", true, 0);
    const char* names[4] = {"glow_pass", "streak_pass", "distort_pass", "passes"};
    for (int i = 0; i < 4; ++i) {
        v3d_CUtilQlmChunkArray passes;
        fields.ExtractChunkArray(passes, names[i], true);
        if (!passes.IsEmpty()) m_variants[i] = new v3d_CEngUtilPaintVariantDef(env, info, passes);
    }
    fields.Finish();
    v3d_CDrvGfxEng* gfx = GuiGfx_GetDriver();
    d.chipWorkaround = gfx != nullptr && gfx->NeedsChipWorkaround();
}

void ShaderZantorFullscreenDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                         v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
}

std::uint32_t ShaderZantorFullscreenDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    return kBeginMethod | kComposeMethod | v3d_EngModelMethods(modelDef, finalData);
}

void ShaderZantorFullscreenDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                          v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> variants[4];
    for (int i = 0; i < 4; ++i)
        if (m_variants[i]) variants[i] = new v3d_CEngUtilPaintVariantGfx(changes, gfxEnv, m_variants[i].Get());
    result = new ShaderZantorFullscreenGfx(m_data.Get(), variants);
}
