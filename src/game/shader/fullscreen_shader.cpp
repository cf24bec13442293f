/*
 * Redirects the scene into a texture, then builds distortion, glow, streaks and colour adjustment
 * from it and paints the result on the screen. CreateJob places a job on the frame's allocator,
 * Enlist samples the global effect settings and queues two passes: pass 0 registers the job so
 * that Begin can redirect the drawing, and pass 1 runs the Composer. Begin has to come first,
 * since it records whether the scene must be copied from the screen. The composer's stages share
 * three targets, addressed through slots, and a texture stack whose pushes and pops must balance.
 */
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
// A level below this counts as off when Enlist decides whether the effect has anything to do.
constexpr float kIdle = 0.001f;
// This is 3.1415 / 180, so 180 degrees give the same value as kHalfTurn and reversed streaks match
// in both ways of writing them.
constexpr float kDegrees = 0.017452778f;
// 3.1415 as the effect has always turned its reversed streaks, not pi.
constexpr float kHalfTurn = 3.1415f;
constexpr std::int32_t kTexSlot[1] = {0};

/// A mesh of one family on the frame's allocator.
const v3d_CEngModelMesh* Mesh(v3d_CUtilMemStack& stack, int vertexCount, const Vec3* points, const Vec2* coords,
                              std::span<const std::uint16_t> indices) {
    // One allocation serves both counts: the index count first, the vertex count second, each seen
    // through a span of length one because there is a single family. The mesh only refers to the
    // points and coordinates, so they must live as long as it does; Quad and Frame take them from
    // the same allocator.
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
// 14 triangles: two for the centre, two for each of the four sides and one for each corner, which
// is therefore cut off diagonally. The windings are mixed, for example (6, 7, 0) against (7, 0,
// 2), so culling would drop part of the frame.
constexpr std::uint16_t kFrameIndices[42] = {0, 1, 2, 2, 1, 3, 4, 5, 0, 5, 1, 0,  6, 4,  0,  6, 7, 0,  7, 0, 2,
                                             7, 2, 8, 8, 2, 3, 8, 3, 9, 9, 3, 11, 3, 10, 11, 3, 1, 10, 1, 5, 10};

/// Corners x0 < x1, y0 < y1; u from left to right, v from y0 to y1.
const v3d_CEngModelMesh* Quad(v3d_CUtilMemStack& stack, float x0, float y0, float x1, float y1, float uL, float uR,
                              float vB, float vT) {
    Vec3* p = stack.AllocItems<Vec3>(4);
    Vec2* t = stack.AllocItems<Vec2>(4);
    // The vertex order is fixed by kQuadIndices: both left corners first, then both right ones,
    // each pair from y0 to y1.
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
    // Names the centre corner each vertex copies its texture coordinate from. Vertex 8 lies to the
    // right of corner 2 and takes its coordinate, so the border stretches the edge texels
    // outwards.
    const int of[12] = {0, 1, 2, 3, 0, 1, 0, 2, 2, 3, 1, 3};
    for (int i = 0; i < 12; ++i) p[i] = points[i], t[i] = corner[of[i]];
    return Mesh(stack, 12, p, t, kFrameIndices);
}

// The regions of the glow and streak targets are laid out with y upwards, the way their texture
// coordinates run; the engine's device y runs downwards, so their corners are mirrored in y.
const v3d_CEngModelMesh* RegionQuad(v3d_CUtilMemStack& stack, float x0, float y0, float x1, float y1, float uL,
                                    float uR, float vB, float vT) {
    // Mirroring swaps the two y values to keep the lower one first, and v is swapped along with
    // them so that the edge at y1 still gets vT. A region from y 0 to 1 lands on device y -1 to 0.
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

namespace shader {

void FullscreenFx_ResetState(v3d_CDrvGfxEng& gfx, bool clear) {
    const int batch = render::UnitQuad_GetBatch();
    // Without the unit quad's batch nothing is changed at all, not even the clear is done.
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
    // The last factors, zero for the source and one for the target, are those in force when the
    // quad is painted below, so that paint leaves the picture as it is.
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
    // The depth test is off only for the quad; callers get it back switched on, together with the
    // rest of the state set above.
    gfx.SetDepthTest(true);
}

}  // namespace shader

// ---- job

void ShaderZantorFullscreenJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                       v3d_CEngRenderList& list) {
    // Cleared before the early returns, so a job that leaves by one of them does nothing in Begin
    // and in the composing pass.
    m_active = false;
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->view == nullptr) return;
    if (job->jobCtx->view->recursionLevel > 0) return;
    const base::ScreenEffectParams& e = base::Globals().effects;
    const ShaderZantorFullscreenData& d = m_inst.GetData();
    // Contrast and saturation are neutral at 0.5, the other levels at 0. Distortion does not count
    // with the chip workaround, because it is not drawn then.
    if (e.glowLevel < kIdle && e.streakLevel < kIdle && (e.distortionLevel < kIdle || d.chipWorkaround) &&
        std::fabs(e.contrastLevel - 0.5f) < kIdle && std::fabs(e.saturationLevel - 0.5f) < kIdle) {
        // The composer normally empties the tables at the end of its run. It does not run for an
        // idle effect, so the registered jobs have to be dropped here.
        shader::FullscreenFx_ClearJobs();
        return;
    }
    m_active = true;
    m_glowIterations = Iterations(e.glowIterations);
    m_streakIterations = Iterations(e.streakIterations);
    // The order matches the corner regions used by BlurStreaks. Entries 0 and 2 point in opposite
    // directions, as do 1 and 3, so two angles give four streaks.
    m_angles[0] = e.streakAngle0 * kDegrees;
    m_angles[1] = e.streakAngle1 * kDegrees + kHalfTurn;
    m_angles[2] = e.streakAngle0 * kDegrees + kHalfTurn;
    m_angles[3] = e.streakAngle1 * kDegrees;
    if ((selector & static_cast<std::uint32_t>(d.methodMask)) == 0) return;
    const float order = EngUtil_JobOrderValue(*job);
    // The last argument is the pass number that Perform reads back: 0 for the beginning, 1 for the
    // composition. A call with both method bits queues both.
    if (method & kBeginMethod) EngUtil_AddKeyedPass(list, job, this, d.keyGroup, order, 0);
    if (method & kComposeMethod) EngUtil_AddKeyedPass(list, job, this, d.keyGroup, order, 1);
}

void ShaderZantorFullscreenJob::Begin() {
    if (!m_active || m_job == nullptr || m_job->jobCtx == nullptr || m_job->jobCtx->gfx == nullptr) return;
    v3d_CDrvGfxEng& gfx = *m_job->jobCtx->gfx;
    const bool distort = base::Globals().effects.distortionLevel > 0 && !m_inst.GetData().chipWorkaround;
    // Distortion needs the scene in target 2. PrepareTargets tests the same condition to map slot
    // 0 to that target, so the two tests must stay alike.
    const int scene = distort ? 2 : 0;
    int w = 0, h = 0;
    shader::RenderTarget_GetScreenSize(w, h);
    if (gfx.IsMultisampled()) {
        // The scene goes to the screen, copied out later; a target that a texture preparation (a
        // mirror's sub-view) ended is still the drawing target until the screen is chosen again.
        gfx.UpdateClientSize(0);
        m_sceneCopied = true;
    } else {
        const v3d_CDrvGfxTexTarget target{shader::RenderTarget_Get(scene)->GetFixedTexId(), -1, -1};
        gfx.BeginTarget(w, h, {&target, 1});
        m_sceneCopied = false;
    }
    // Only depth and stencil are cleared; the colour is kept.
    gfx.Clear({v3d_DrvGfxClearKeep, 0, 0, 0}, 1.0f, 0);
}

v3d_EngPerformValue ShaderZantorFullscreenJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr) return value;
    v3d_CEngRenderJobCtx& ctx = *job->jobCtx;
    if ((entry.key & 0xFFFF) == 0) {
        // Pass 0 draws nothing. It puts the job on the frame's list of beginnings, and that list
        // has to exist along with the allocator it grows on.
        if (ctx.frame != nullptr && ctx.frame->beginList != nullptr && ctx.memStack != nullptr)
            ctx.frame->beginList->PushBack(*ctx.memStack, static_cast<v3d_CEngRenderBegin*>(this));
        return value;
    }
    // Composition is limited to the job that is the frame's active beginning; any other job would
    // work on targets it did not set up. The pointers tested here are the ones the Composer
    // dereferences unchecked.
    if (!m_active || ctx.gfx == nullptr || ctx.memStack == nullptr || ctx.view == nullptr || ctx.renderCtx == nullptr ||
        !ctx.renderCtx->IsActiveBegin(ctx.frame, this))
        return value;
    Compose(ctx);
    return nullptr;
}

/// One frame's composition of the effect over the scene's render targets, stage by stage. The slots
/// `Tex` takes are the job's: 0 the scene, then the two working targets.
class ShaderZantorFullscreenJob::Composer {
public:
    // Holds references only and lives for one Run, inside the frame whose allocator it uses.
    Composer(ShaderZantorFullscreenJob& job, v3d_CEngRenderJobCtx& ctx)
        : m_job(job),
          m_ctx(ctx),
          m_gfx(*ctx.gfx),
          m_stack(*ctx.memStack),
          m_view(*ctx.view),
          m_e(base::Globals().effects),
          m_d(job.m_inst.GetData()),
          m_frame(shader::FullscreenFx_FrameNumber()) {}

    void Run() {
        PrepareTargets();
        // The glow sources have to be drawn before FinishScene, while the scene is still the
        // drawing target. Each later stage reads what the one before it wrote, so the order of
        // these calls is fixed.
        DrawGlowSources();
        FinishScene();
        if (m_distort) Distort();
        // The two slots that do not hold the source become the working targets: source 0 gives 1
        // and 2, source 2 after distortion gives 0 and 1, so the undistorted scene is then
        // overwritten.
        m_t1 = (m_source + 1) % 3;
        m_t2 = (m_source + 2) % 3;
        ExtractSources();
        Seed();
        Blur();
        CompositeOnScreen(MergeStreaks());
        shader::FullscreenFx_ClearJobs();
    }

private:
    /// The targets' slots, the transforms and the full quad.
    void PrepareTargets() {
        shader::RenderTarget_GetScreenSize(m_iw, m_ih);
        // At least 1, so that the texel sizes below do not divide by zero when there is no screen
        // size.
        m_w = static_cast<float>(std::max(m_iw, 1));
        m_h = static_cast<float>(std::max(m_ih, 1));
        m_uw = 1 / m_w;
        m_vh = 1 / m_h;
        m_distort = m_e.distortionLevel > 0 && !m_d.chipWorkaround;
        // Without distortion a slot equals its target. With it, slots 0 and 2 change places: the
        // scene is drawn in target 2 and displaced into target 0, so the source picture ends up in
        // target 0 either way.
        m_job.m_slots[1] = 1;
        m_job.m_slots[2] = m_distort ? 0 : 2;
        m_job.m_slots[0] = m_distort ? 2 : 0;
        m_gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
        m_gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
        // Texture coordinates map texel centres onto pixel centres as they are: the device puts pixel
        // centres where a quad over the target samples texel centres, so no half-texel shift is added
        // (one would move every stage's picture by half a texel, and blur it).
        m_full = Quad(m_stack, -1, -1, 1, 1, 0, 1, 0, 1);
        const float w = m_w, h = m_h;
        // The workaround quad reaches past the left and lower edges, and its coordinates run half
        // a texel beyond the picture on every side. For a width of 800, x starts at -1.0075 and u
        // at -0.000625.
        m_composite = m_d.chipWorkaround ? Quad(m_stack, -(1 + 6 / w), -(1 + 6 / h), 1, 1, -0.5f / w, 1 + 0.5f / w,
                                                -0.5f / h, 1 + 0.5f / h)
                                         : m_full;
    }

    /// The glow sources drawn into the scene.
    void DrawGlowSources() {
        // With both geometry factors at zero the registered glow jobs are not drawn into the
        // scene.
        if (!(m_e.glowGeometryFactor > 0 || m_e.streakGeometryFactor > 0)) return;
        shader::FullscreenFx_ResetState(m_gfx, false);
        if (shader::FullscreenFx_GlowJobs().empty()) return;
        // The registered jobs need the scene's projection and depth range. The projection is reset
        // afterwards, because the effect's own quads are given in device coordinates.
        SceneView();
        PerformJobs(shader::FullscreenFx_GlowJobs());
        m_gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
        m_gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
    }

    /// The scene finished: copied out of the screen, or its target ended.
    void FinishScene() {
        const v3d_CDrvGfxTexTarget sceneTarget{Tex(0)->GetFixedTexId(), -1, -1};
        // Both branches leave the finished scene in the texture of slot 0, which the later stages
        // read.
        if (m_job.m_sceneCopied)
            m_gfx.CopyTargetToTex(sceneTarget);
        else
            m_gfx.EndTargetAlt();
    }

    /// The displacement drawn into A, then the scene displaced into B, which becomes the source.
    void Distort() {
        Push(0);
        // When the scene was copied, the displacement is drawn on the screen itself and copied to
        // slot 1 below. That may overwrite the picture there, since FinishScene has already saved
        // it.
        if (!m_job.m_sceneCopied) Into(1);
        ClearColour();
        SceneView();
        PerformJobs(shader::FullscreenFx_DistortJobs());
        m_gfx.SetCullMode(v3d_DrvGfxCull::None);
        m_gfx.SetDepthTest(false);
        m_gfx.ResetTransf(v3d_DrvGfxTransf::Projection, 0);
        m_gfx.ResetTransf(v3d_DrvGfxTransf::View, 0);
        m_gfx.ResetTex(0);
        m_gfx.SetBlend(static_cast<v3d_DrvGfxBlend>(8), v3d_DrvGfxBlend::Zero);  // dest_col, zero
        // With these blend factors the quad's colour is multiplied into the target, so a stored
        // 1.0 becomes 0.498 and black stays black.
        m_gfx.SetMaterialColor({0.498f, 0.498f, 0.498f, 1.0f});
        if (const int batch = render::UnitQuad_GetBatch()) m_gfx.Paint(nullptr, batch);
        m_gfx.SetDepthTest(true);
        if (m_job.m_sceneCopied)
            m_gfx.CopyTargetToTex({Tex(1)->GetFixedTexId(), -1, -1});
        else
            m_gfx.EndTarget();
        Pop(1);
        // The displacement is pushed first and the scene after it. The distort passes find them on
        // the texture stack in that order.
        Push(1);
        Push(0);
        Into(2);
        for (int i = 0; i < Passes(kFullscreenDistort); ++i) Paint(kFullscreenDistort, i, m_full);
        m_gfx.EndTarget();
        Pop(2);
        // From here on the displaced picture stands in for the scene in every stage.
        m_source = 2;
    }

    /// The glow (right quadrant) and the streak source (left quadrant) extracted into t1.
    void ExtractSources() {
        const base::ScreenEffectParams& e = m_e;
        Push(m_source);
        Into(m_t1);
        ClearColour();
        // The constants go into the job's parameters, so they must be set before the Paint that
        // uses them and again for the next one. The first vector weighs the screen, the second the
        // glowing geometry.
        Constants({{e.glowScreenFactor, e.glowScreenFactor, e.glowScreenFactor, e.glowScreenFactor},
                   {e.glowGeometryFactor, e.glowGeometryFactor, e.glowGeometryFactor, e.glowGeometryFactor}});
        // A stage that is off paints nothing, and its quadrant stays black from the clear above.
        if (Passes(kFullscreenGlow) > 0 && e.glowLevel > 0)
            Paint(kFullscreenGlow, 0, RegionQuad(m_stack, 0, 0, 1, 1, 0, 1, 1, 0));
        Constants({{e.streakScreenFactor, e.streakScreenFactor, e.streakScreenFactor, e.streakScreenFactor},
                   {e.streakGeometryFactor, e.streakGeometryFactor, e.streakGeometryFactor, e.streakGeometryFactor}});
        if (Passes(kFullscreenStreak) > 0 && e.streakLevel > 0)
            Paint(kFullscreenStreak, 0, RegionQuad(m_stack, -1, 0, 0, 1, 0, 1, 1, 0));
        m_gfx.EndTarget();
        Pop(1);
    }

    /// The seeds into t2: the glow in the centre, the streak source in each corner, at a quarter size.
    void Seed() {
        const float uw = m_uw, vh = m_vh;
        Push(m_t1);
        Into(m_t2);
        ClearColour();
        if (Passes(kFullscreenComposite) > 0) {
            if (m_e.glowLevel > 0)
                Paint(kFullscreenComposite, 0,
                      RegionFrame(m_stack, 0.25f, -0.25f, 2 * vh - 0.25f, 0.25f - 2 * uw, 0.25f, 0.5f + uw, 1 - uw,
                                  0.5f - vh, vh));
            if (m_e.streakLevel > 0) {
                const float sx0[4] = {-1, 0.5f, 0.5f, -1},
                            sx1[4] = {-0.5f - 2 * uw, 1 - 2 * uw, 1 - 2 * uw, -0.5f - 2 * uw};
                const float sy0[4] = {0.5f + 2 * vh, 0.5f + 2 * vh, 2 * vh - 1, 2 * vh - 1},
                            sy1[4] = {1, 1, -0.5f, -0.5f};
                // The same streak source is copied into all four corners, since each corner is
                // then blurred in a direction of its own.
                for (int j = 0; j < 4; ++j)
                    Paint(kFullscreenComposite, 0,
                          RegionQuad(m_stack, sx0[j], sy0[j], sx1[j], sy1[j], uw, 0.5f - uw, 0.5f - vh, vh));
            }
        }
        m_gfx.EndTarget();
        Pop(1);
    }

    /// The blur iterations between t1 and t2.
    void Blur() {
        // The blur is pass 1 of the composite variant, so it needs at least two passes there.
        if (Passes(kFullscreenComposite) <= 1) return;
        const int n = std::max(m_job.m_glowIterations, m_job.m_streakIterations);
        for (int i = 0; i < n; ++i) {
            // Iteration 0 reads the seeds in t2 and writes t1, iteration 1 reads t1 and writes t2,
            // and so on.
            Push(PingPong(i + 1));
            Into(PingPong(i));
            // Only the first round clears, because t1 still holds the extracted quadrants. Later
            // rounds must not: once the effect with fewer iterations has stopped, its finished
            // region has to survive in the target it last wrote.
            if (i == 0) ClearColour();
            if (i < m_job.m_glowIterations && m_e.glowLevel > 0) BlurGlow(i);
            if (i < m_job.m_streakIterations && m_e.streakLevel > 0) BlurStreaks(i);
            m_gfx.EndTarget();
            Pop(1);
        }
    }

    void BlurGlow(int i) {
        const float w = m_w, h = m_h;
        // The four diagonal taps move out by one texel per iteration, at 0.5, 1.5, 2.5 texels,
        // which widens the glow without more taps.
        const float dd = static_cast<float>(i) + 0.5f;
        float k = m_e.glowIntensity * 0.25f;
        // The level is applied in the last iteration alone. Applied in each one it would be raised
        // to the power of the iteration count, as the intensity is.
        if (i == m_job.m_glowIterations - 1) k *= m_e.glowLevel;
        Constants({{dd / w, dd / h, 0, k}, {dd / w, -dd / h, 0, k}, {-dd / w, -dd / h, 0, k}, {-dd / w, dd / h, 0, k}});
        // The centre from -0.25 to 0.25 reads u 0.375 to 0.625, the same place in the other
        // target. The border repeats the edge colours, so wider taps of the next round do not fall
        // on black at the sides.
        Paint(kFullscreenComposite, 1,
              RegionFrame(m_stack, 0.25f, -0.25f, -0.25f, 0.25f, 0.25f, 0.375f + kHalfTexelU, 0.625f + kHalfTexelU,
                          0.625f + kHalfTexelV, 0.375f + kHalfTexelV));
    }

    void BlurStreaks(int i) {
        // The corner regions of the four streak directions: top-left, top-right, bottom-right, bottom-left.
        const float hw = kHalfTexelU, hh = kHalfTexelV;
        const float cx0[4] = {-1, 0.5f, 0.5f, -1}, cy0[4] = {0.5f, 0.5f, -1, -1};
        const float cu0[4] = {hw, 0.75f + hw, 0.75f + hw, hw}, cv0[4] = {0.25f + hh, 0.25f + hh, 1 + hh, 1 + hh};
        // The step grows fourfold per iteration. Taps lie at 0.5, 1.5, 2.5 and 3.5 texels first,
        // then at 0.5, 4.5, 8.5 and 12.5, so two rounds of four taps reach 16 texels.
        const float r = std::pow(4.0f, static_cast<float>(i));
        for (int j = 0; j < 4; ++j) {
            const float ux = std::cos(m_job.m_angles[j]) / m_w, uy = std::sin(m_job.m_angles[j]) / m_h;
            Vec4 taps[4];
            for (int m = 0; m < 4; ++m) {
                const float fm = static_cast<float>(m);
                // The weight falls with the tap's distance, not its number. With a weight of 0.9,
                // tap 1 of the second round gets 0.9 to the power 4, which continues the falloff
                // of the first round without a step.
                taps[m] = {0.5f * ux + fm * r * ux, 0.5f * uy + fm * r * uy, 0, std::pow(m_e.streakWeight, fm * r)};
            }
            Constants({taps[0], taps[1], taps[2], taps[3]});
            Paint(kFullscreenComposite, 1,
                  RegionQuad(m_stack, cx0[j], cy0[j], cx0[j] + 0.5f, cy0[j] + 0.5f, cu0[j], cu0[j] + 0.25f, cv0[j],
                             cv0[j] - 0.25f));
        }
    }

    /// The four streak directions merged into the top-left corner region; the slot that holds the
    /// streaks.
    int MergeStreaks() {
        const int iterations = m_job.m_streakIterations;
        // Without streaks a valid slot is still returned, so the composite always finds three
        // textures in their places.
        if (!(iterations > 0 && m_e.streakLevel > 0)) return m_t1;
        Push(PingPong(iterations + 1));
        const int target = PingPong(iterations);
        const v3d_CDrvGfxTexTarget merge{shader::RenderTarget_Get(m_job.m_slots[target])->GetFixedTexId(), -1, -1};
        // The target is not cleared, since it may already hold the finished glow: with one glow
        // and two streak iterations both end up in t1. Only the top-left corner is painted, which
        // leaves the centre alone.
        m_gfx.BeginTarget(m_iw, m_ih, {&merge, 1});
        const float k = m_e.streakIntensity * m_e.streakLevel;
        const float hw = kHalfTexelU, hh = kHalfTexelV;
        // Each offset leads from the top-left region to one of the four corners, as 0.75 in u is
        // the distance to the right-hand one. The four taps are weighted alike by intensity and
        // level.
        Constants({{0, 0, 0, k}, {0.75f, 0, 0, k}, {0.75f, 0.75f, 0, k}, {0, 0.75f, 0, k}});
        Paint(kFullscreenComposite, 1, RegionQuad(m_stack, -1, 0.5f, -0.5f, 1, hw, 0.25f + hw, 0.25f + hh, hh));
        m_gfx.EndTarget();
        Pop(1);
        return target;
    }

    /// The composite on the screen, and the scene's view back for what draws after.
    void CompositeOnScreen(int streakResult) {
        const base::ScreenEffectParams& e = m_e;
        // The order on the texture stack is source, streaks, glow.
        Push(m_source);
        Push(streakResult);
        // The last glow iteration, n - 1, wrote to PingPong(n - 1), which is the same slot as
        // PingPong(n + 1). With no iterations this is t2, which holds the seeds.
        Push(PingPong(m_job.m_glowIterations + 1));
        m_gfx.UpdateClientSize(0);
        if (Passes(kFullscreenComposite) > 2) {
            Constants({{e.saturationColor[0], e.saturationColor[1], e.saturationColor[2], e.saturationLevel},
                       {0.5f, 0.5f, 0.5f, e.contrastLevel},
                       {0, 0, 0, e.screenLevel}});
            Paint(kFullscreenComposite, 2, m_composite);
        }
        Pop(3);
        m_gfx.SetDepthTest(true);
        m_gfx.SetDepthRange(m_view.viewportMin.z, m_view.viewportMax.z);
        m_gfx.SetTransf(v3d_DrvGfxTransf::Projection, 0, m_view.proj);
    }

    /// t1 for even counts, t2 for odd: the blur's two targets in turn.
    int PingPong(int i) const { return i % 2 == 0 ? m_t1 : m_t2; }

    v3d_CEngUtilGivenTexChanGfx* Tex(int slot) const { return shader::RenderTarget_Get(m_job.m_slots[slot]); }
    // Textures for the next paint are stacked here by slot. A stage has to pop as many as it
    // pushed, or later stages find theirs in other places.
    void Push(int slot) { m_ctx.frameTextures.PushBack(m_stack, Tex(slot)); }
    void Pop(int n) { m_ctx.frameTextures.Resize(m_stack, std::max(0, m_ctx.frameTextures.GetCount() - n)); }
    void Into(int slot) {
        const v3d_CDrvGfxTexTarget target{Tex(slot)->GetFixedTexId(), -1, -1};
        m_gfx.BeginTarget(m_iw, m_ih, {&target, 1});
    }
    void ClearColour() { m_gfx.Clear({0, 0, 0, 0}, v3d_DrvGfxClearKeep, int(v3d_DrvGfxClearKeep)); }
    void Constants(std::initializer_list<Vec4> values) {
        v3d_CUtilMemStackArray<Vec4>& params = m_job.m_job->params.vectors;
        // The list takes exactly the size of the values given, so nothing is left over from a
        // longer set before it.
        params.Resize(m_stack, static_cast<int>(values.size()));
        int i = 0;
        for (const Vec4& v : values) params[i++] = v;
    }
    void Paint(int variant, int pass, const v3d_CEngModelMesh* mesh) {
        // A variant that the definition did not supply paints nothing, and Passes reports 0 for
        // it.
        if (v3d_CEngUtilPaintVariantInst* v = m_job.m_inst.GetVariant(variant))
            v->SetupPass(pass, m_job.m_job, mesh, nullptr);
    }
    int Passes(int variant) const {
        v3d_CEngUtilPaintVariantInst* v = m_job.m_inst.GetVariant(variant);
        return v != nullptr ? v->GetPassCount() : 0;
    }
    void SceneView() {
        m_gfx.SetDepthRange(m_view.viewportMin.z, m_view.viewportMax.z);
        m_gfx.SetTransf(v3d_DrvGfxTransf::Projection, 0, m_view.proj);
    }
    void PerformJobs(std::span<const shader::FullscreenFxEntry> jobs) {
        for (const shader::FullscreenFxEntry& job : jobs) {
            // The frame is compared before the pointers are followed, because they are borrowed
            // for one frame only and an older entry may point to memory that has been reused.
            if (job.frame != m_frame || job.job == nullptr || job.renderJob == nullptr) continue;
            for (int k = 0; k < job.passCount; ++k) job.job->Perform({0, job.renderJob, job.job}, nullptr);
        }
        // The performed jobs set up their own camera and context, so the effect's context is made
        // current again.
        EngUtil_SwitchJobCtx(m_ctx);
    }

    // No half-texel offset in the blur's regions (see `PrepareTargets`).
    static constexpr float kHalfTexelU = 0;
    static constexpr float kHalfTexelV = 0;

    ShaderZantorFullscreenJob& m_job;
    v3d_CEngRenderJobCtx& m_ctx;
    v3d_CDrvGfxEng& m_gfx;
    v3d_CUtilMemStack& m_stack;
    const v3d_CEngViewRec& m_view;
    const base::ScreenEffectParams& m_e;
    const ShaderZantorFullscreenData& m_d;
    // Read once, so all comparisons in a run use the same number.
    const std::uint32_t m_frame;
    int m_iw = 0;
    int m_ih = 0;
    float m_w = 1;
    float m_h = 1;
    float m_uw = 1;
    float m_vh = 1;
    bool m_distort = false;
    const v3d_CEngModelMesh* m_full = nullptr;
    const v3d_CEngModelMesh* m_composite = nullptr;
    /// The slot of the picture the effects start from: the scene, or the displaced scene.
    int m_source = 0;
    int m_t1 = 1;
    int m_t2 = 2;
};

void ShaderZantorFullscreenJob::Compose(v3d_CEngRenderJobCtx& ctx) {
    Composer(*this, ctx).Run();
}

// ---- instance, graphics side, definition

ShaderZantorFullscreenInst::ShaderZantorFullscreenInst(ShaderZantorFullscreenData* data,
                                                       v3d_CEngUtilPaintVariantGfx* const* variants)
    : m_data(data) {
    // Missing variants stay null, and the stages that use them are skipped one by one.
    for (int i = 0; i < 4; ++i)
        if (variants[i] != nullptr) m_variants[i] = new v3d_CEngUtilPaintVariantInst(variants[i]);
    // A new instance starts the effect from its defaults; the screen level is the interface's.
    base::ScreenEffectParams& e = base::Globals().effects;
    const float screen = e.screenLevel;
    e = base::ScreenEffectParams{};
    e.screenLevel = screen;
}

v3d_CEngShaderJob* ShaderZantorFullscreenInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return nullptr;
    // Done for every new job, so the collector follows the definition in use. Jobs registered
    // under other methods are not collected.
    shader::FullscreenFx_SetMethods(m_data->glowMethod, m_data->distortMethod);
    // The job lives on the frame's allocator and refers back to this instance, so neither it nor a
    // pointer to it may be kept beyond the frame.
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
    // The position of a name here becomes the variant's index in the graphics side and the
    // instance, so this order must agree with the indices the composer uses.
    const char* names[4] = {"glow_pass", "streak_pass", "distort_pass", "passes"};
    for (int i = 0; i < 4; ++i) {
        v3d_CUtilQlmChunkArray passes;
        fields.ExtractChunkArray(passes, names[i], true);
        // A missing or empty chunk array leaves that variant null, and the definition is still
        // built.
        if (!passes.IsEmpty()) m_variants[i] = new v3d_CEngUtilPaintVariantDef(env, info, passes);
    }
    fields.Finish();
    v3d_CDrvGfxEng* gfx = render::GuiGfx_GetDriver();
    // Asked once, when the definition is made, and then shared through the data. Without a driver
    // at that moment the workaround stays off.
    d.chipWorkaround = gfx != nullptr && gfx->NeedsChipWorkaround();
}

void ShaderZantorFullscreenDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                         v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    v3d_EngModelBound(modelDef, finalData, centre, halfExtents);
}

std::uint32_t ShaderZantorFullscreenDef::GetMethodMask(v3d_EngParamBlock, v3d_CEngModelDef* modelDef, bool finalData) {
    // The two methods of the effect are added to those of the model, so both passes are asked for
    // even when the model itself does not need them.
    return kBeginMethod | kComposeMethod | v3d_EngModelMethods(modelDef, finalData);
}

void ShaderZantorFullscreenDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                          v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngUtilPaintVariantGfx> variants[4];
    for (int i = 0; i < 4; ++i)
        if (m_variants[i]) variants[i] = new v3d_CEngUtilPaintVariantGfx(changes, gfxEnv, m_variants[i].Get());
    result = new ShaderZantorFullscreenGfx(m_data.Get(), variants);
}
