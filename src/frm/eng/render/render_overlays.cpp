/*
 * Paints inspection aids over a finished scene through the graphics driver: outlines of the
 * frame's jobs, and a strip of its pooled textures. For outlines, a table of kinds is walked in
 * order, and for each kind the jobs that the view's flags or their own property bits select are
 * painted as lines and, on request, filled. The fixed state is set once before that walk, while
 * blend and fill mode change with each outline. The texture strip sets up its own state from
 * scratch and does not depend on the outlines. Neither painter puts the earlier driver state back.
 */
#include "frm/eng/render/render_overlays.h"

#include "drv/util/quad_batch.h"
#include "eng/interf/access_int.h"
#include "frm/eng/render/draw_recs.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/job_ops.h"
#include "frm/eng/render/render_util.h"
#include "frm/eng/render/tex_pool.h"
#include "util/math/mat4x4.h"

namespace {

enum class Shape { Mesh, Bound, Collision };

// One row of the outline table: what to paint, which instance bit or view flag asks for it, and
// how it looks. The colour's alpha matters only to the fill, since the lines are drawn with blend
// One and Zero.
struct OutlineKind {
    Shape shape;
    v3d_EngOutlineFlag ask;
    v3d_EngViewFlag all;
    v3d_CUtilVec4<float> colour;
    /// The collision class, 1 to 4; 0 for the others.
    int collisionClass;
};

// Rows are painted in this order, so later kinds land on top of earlier ones when depth testing is
// off. The four collision rows share their flags and differ in class and colour.
constexpr OutlineKind kKinds[] = {
    {Shape::Mesh, v3d_EngOutlineFlag::Mesh, v3d_EngViewFlag::MeshWire, {1.0f, 0.5f, 0.25f, 0.15f}, 0},
    {Shape::Bound, v3d_EngOutlineFlag::Bound, v3d_EngViewFlag::BoundWire, {0.25f, 0.5f, 1.0f, 0.07f}, 0},
    {Shape::Collision, v3d_EngOutlineFlag::Collision, v3d_EngViewFlag::CollWire, {0.25f, 1.0f, 0.5f, 0.5f}, 1},
    {Shape::Collision, v3d_EngOutlineFlag::Collision, v3d_EngViewFlag::CollWire, {0.5f, 0.25f, 1.0f, 0.15f}, 2},
    {Shape::Collision, v3d_EngOutlineFlag::Collision, v3d_EngViewFlag::CollWire, {1.0f, 0.25f, 0.5f, 0.15f}, 3},
    {Shape::Collision, v3d_EngOutlineFlag::Collision, v3d_EngViewFlag::CollWire, {0.25f, 0.25f, 0.5f, 0.15f}, 4},
};

// Classes 1 and 2 or 1 and 3 can hold together: ilk 0x3 is in both 1 and 2 and is painted twice.
// Ilk 0xA is in class 3 only, and ilk 0x8 alone is in class 4 because neither of the low two bits
// is set.
bool InCollisionClass(int collisionClass, int ilk) {
    switch (collisionClass) {
        case 1: return (ilk & 0x1) != 0;
        case 2: return (ilk & 0x2) != 0 && (ilk & 0x8) == 0;
        case 3: return (ilk & 0x2) != 0 && (ilk & 0x8) != 0;
        case 4: return (ilk & 0x3) == 0;
        default: return true;
    }
}

v3d_CEngAccessInt* AccessOf(const v3d_CEngRenderJob& job) {
    return job.gfxAccess != nullptr ? job.gfxAccess->GetAccess() : nullptr;
}

// The mask 0x7 keeps just the three outline bits, so other property bits do not switch the
// outlines on.
int AskedOutlines(const v3d_CEngRenderJob& job) {
    v3d_CEngAccessInt* access = AccessOf(job);
    return access != nullptr ? access->GetInstProperty(job.instId) & 0x7 : 0;
}

// The view's flag selects the kind for all instances, the property bit for this one alone. The
// collision class narrows the choice further in both cases. Without access a job is not selected
// even when the view's flag is set, as its ilk could not be read.
bool Selected(const OutlineKind& kind, const v3d_CEngRenderJob& job, std::uint32_t viewFlags) {
    v3d_CEngAccessInt* access = AccessOf(job);
    if (access == nullptr) return false;
    if (!v3d_EngHasViewFlag(viewFlags, kind.all) && (AskedOutlines(job) & static_cast<int>(kind.ask)) == 0)
        return false;
    return kind.collisionClass == 0 || InCollisionClass(kind.collisionClass, access->GetInstIlkInt(job.instId));
}

// The positions and triangles of the geometry under the job's transform, without skinning.
void PaintMesh(v3d_CEngRenderJob& job, const v3d_CEngModelMesh& mesh) {
    v3d_CEngRenderJobCtx& jobCtx = *job.jobCtx;
    if (jobCtx.memStack == nullptr || !EngUtil_MeshHasGeometry(mesh)) return;
    // Each call takes a new stream from the temporary allocator, so a filled mesh outline
    // allocates twice.
    auto* stream = jobCtx.memStack->AllocItems<v3d_CDrvGfxStream>(1);
    *stream = EngUtil_MeshPositionStream(mesh);
    EngUtil_JobSetTransform(jobCtx, v3d_DrvGfxTransf::View, 0, job.transf);
    for (v3d_CDrvGfxDrawRec& rec : EngUtil_MakeDrawRecs("outline", mesh.name, *jobCtx.memStack, 0, mesh, {stream, 1})) {
        // Palette and sub-draws are emptied in each record before painting, so that the mesh is
        // drawn unskinned and without a sub-draw table.
        rec.paletteFlag = 0;
        rec.palette = {};
        rec.subDrawTableLength = 0;
        rec.subDraws = {};
        jobCtx.gfx->Paint(&rec, 0);
    }
}

void PaintShape(const OutlineKind& kind, v3d_CEngRenderJob& job) {
    switch (kind.shape) {
        case Shape::Mesh:
            // The pose query must come before plainGeom is read. A job that still has no geometry
            // afterwards paints nothing.
            EngUtil_JobEnsurePoseQuery(job);
            if (job.plainGeom != nullptr) PaintMesh(job, *job.plainGeom);
            break;
        case Shape::Bound: {
            EngUtil_JobEnsurePoseQuery(job);
            if (job.plainGeom == nullptr) break;
            const v3d_CUtilVec3<float>& h = job.plainGeom->boundHalfExtents;
            // The painted cube has corners at ±1, so half extents on the diagonal stretch it to
            // the bounds: half extents (2, 1, 3) give a box 4 by 2 by 6 around boundCentre, which
            // then follows the job's transform.
            const v3d_CUtilMat3x3<float> scale{{h.x, 0, 0, 0, h.y, 0, 0, 0, h.z}};
            EngUtil_PaintBoxOutline(*job.jobCtx, v3d_UtilMat4x4MulRotTransl(v3d_UtilMat4x4FromTranslQuat(job.transf),
                                                                            job.plainGeom->boundCentre, scale));
            break;
        }
        case Shape::Collision: {
            // Collision geometry is queried for its own purpose with the job's pose, so the pose
            // is fetched first. The result stays local and is not stored in plainGeom here.
            EngUtil_JobFetchPose(job);
            const v3d_CEngModelMesh* geom =
                EngUtil_JobQueryPose(job, job.pose, static_cast<int>(v3d_EngModelPurpose::Collision), 0.0f);
            if (geom != nullptr) PaintMesh(job, *geom);
            break;
        }
    }
}

// The lines go first and replace what is below them; the fill is then blended over both. Class 1
// mixes by its alpha, the other kinds add light: the bound colour with alpha 0.07 adds 0.07 to
// blue for each layer of faces.
void PaintOutline(const OutlineKind& kind, v3d_CEngRenderJob& job, bool fill) {
    v3d_CDrvGfxEng& gfx = *job.jobCtx->gfx;
    gfx.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    gfx.SetFillMode(v3d_DrvGfxFill::Line);
    PaintShape(kind, job);
    if (!fill) return;
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetBlend(v3d_DrvGfxBlend::SrcAlpha,
                 kind.collisionClass == 1 ? v3d_DrvGfxBlend::InvSrcAlpha : v3d_DrvGfxBlend::One);
    PaintShape(kind, job);
}

void SetOutlineState(v3d_CDrvGfxEng& gfx, std::uint32_t viewFlags) {
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    // Without culling, and with depth writes off, front and back faces both show and no outline
    // hides a later one.
    gfx.SetCullMode(v3d_DrvGfxCull::None);
    gfx.ClearFog();
    // The alpha test passes everything, so that fills with an alpha as low as 0.07 are not
    // discarded.
    gfx.SetAlphaTest(v3d_DrvGfxCompare::Always, 0.0f);
    gfx.SetPaintExt(1.0f);
    gfx.SetStencil(0, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, 0, keep, keep, keep, keep, keep, keep);
    gfx.SetDepthFunc(v3d_EngHasViewFlag(viewFlags, v3d_EngViewFlag::WireDepthTest) ? v3d_DrvGfxCompare::LessEqual
                                                                                   : v3d_DrvGfxCompare::Always);
    gfx.SetDepthWrite(false);
    gfx.SetDepthBias(1);
    gfx.ClearLights();
    gfx.SetProgParam({});
    gfx.ResetTex(0);
}

// Jobs refused at creation stand in the list as null, so each entry is checked before use. The
// allocator is not checked here; PaintMesh does that itself.
bool Drawable(const v3d_CEngRenderJob* job) {
    return job != nullptr && job->jobCtx != nullptr && job->jobCtx->gfx != nullptr;
}

}  // namespace

void EngUtil_PaintDebugOutlines(v3d_CEngRenderFrame& frame, const v3d_CEngViewRec& view) {
    const std::uint32_t flags = view.debugFlags;
    bool wanted = v3d_EngHasViewFlag(flags, v3d_EngViewFlag::MeshWire) ||
                  v3d_EngHasViewFlag(flags, v3d_EngViewFlag::BoundWire) ||
                  v3d_EngHasViewFlag(flags, v3d_EngViewFlag::CollWire);
    v3d_CDrvGfxEng* gfx = nullptr;
    // This walk finds a driver and learns whether any instance asks for outlines. Property bits
    // are read only until something is wanted, and nothing on the driver changes if nothing is.
    for (v3d_CEngRenderJob* job : frame.jobs) {
        if (!Drawable(job)) continue;
        gfx = gfx != nullptr ? gfx : job->jobCtx->gfx;
        wanted = wanted || AskedOutlines(*job) != 0;
    }
    if (!wanted || gfx == nullptr) return;

    // The fixed state and the kind's colour go to the first driver found, while shapes are painted
    // through each job's own context. This relies on the frame's job contexts sharing one driver.
    SetOutlineState(*gfx, flags);
    const bool fill = v3d_EngHasViewFlag(flags, v3d_EngViewFlag::FillWire);
    for (const OutlineKind& kind : kKinds) {
        gfx->SetMaterialColor(kind.colour);
        // Starting from null for each kind makes its first selected job switch context, even if
        // the previous kind ended in the same one. After that a switch happens only where
        // neighbouring selected jobs differ in context.
        const v3d_CEngRenderJobCtx* current = nullptr;
        // The job list may grow while outlines query geometry: walk it by index.
        for (int i = 0; i < frame.jobs.GetCount(); ++i) {
            v3d_CEngRenderJob* job = frame.jobs[i];
            if (!Drawable(job) || !Selected(kind, *job, flags)) continue;
            if (job->jobCtx != current) {
                current = job->jobCtx;
                EngUtil_SwitchJobCtx(*current);
            }
            PaintOutline(kind, *job, fill);
        }
    }
}

void EngUtil_PaintTexInspection(v3d_CDrvGfxEng& gfx, v3d_CUtilMemStack& stack, const v3d_CEngRenderFrame& frame,
                                float scaleX, float scaleY, const char* name) {
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    constexpr auto clamp = v3d_DrvGfxAddress::Clamp;
    const v3d_CUtilMat4x4<float> identity = v3d_CUtilMat4x4<float>::Identity();
    gfx.SetViewport(0, 0, 1, 1);
    gfx.SetDepthRange(0, 1);
    gfx.ClearFog();
    gfx.SetEyeValues({});
    // With both transforms at identity, the rectangles below are given directly in clip
    // coordinates, from -1 to 1.
    gfx.SetTransf(v3d_DrvGfxTransf::Projection, 0, identity);
    gfx.SetTransf(v3d_DrvGfxTransf::View, 0, identity);
    gfx.SetTexAddress(0, clamp, clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::LinearMipLinear, v3d_DrvGfxFilter::LinearMipLinear);
    gfx.SetCullMode(v3d_DrvGfxCull::Clockwise);
    gfx.SetStencil(0, 0, v3d_DrvGfxCompare::Always, v3d_DrvGfxCompare::Always, 0, keep, keep, keep, keep, keep, keep);
    gfx.SetDepthFunc(v3d_DrvGfxCompare::Always);
    gfx.SetDepthWrite(false);
    gfx.SetClipPlane({});
    gfx.SetDepthBias(0);
    gfx.ClearLights();
    gfx.ClearFog();
    gfx.SetBlend(v3d_DrvGfxBlend::One, v3d_DrvGfxBlend::Zero);
    gfx.SetAlphaTest(v3d_DrvGfxCompare::Always, 0.0f);
    gfx.SetFillMode(v3d_DrvGfxFill::Fill);
    gfx.SetProgParam({});
    gfx.ResetTransf(v3d_DrvGfxTransf::TexCoord, 0);
    gfx.SetTexAddress(0, clamp, clamp, v3d_DrvGfxAddress::Repeat);
    gfx.SetTexFilter(0, v3d_DrvGfxFilter::Linear, v3d_DrvGfxFilter::Linear);
    gfx.ResetTex(1);

    int screenWidth = 0;
    int screenHeight = 0;
    gfx.GetScreenSize(screenWidth, screenHeight);
    // The size is a divisor below, so nothing is painted without one; the state set above stays in
    // place.
    if (screenWidth <= 0 || screenHeight <= 0) return;
    v3d_CDrvUtilQuadBatch quads(name, &stack, &gfx, 1, 0);
    float x = -1;
    for (v3d_CEngTexPoolEntry* entry : frame.pooledTextures) {
        if (entry == nullptr || entry->GetTexId() <= 0) continue;
        // The factor 2 is the width of the clip range. A 512 by 384 texture on a 1024 by 768
        // screen with scales 0.5 gives w = h = 0.5, so it spans -1 to -0.5 and the next starts at
        // -0.5.
        const float w = static_cast<float>(entry->GetWidth()) / static_cast<float>(screenWidth) * scaleX * 2;
        const float h = static_cast<float>(entry->GetHeight()) / static_cast<float>(screenHeight) * scaleY * 2;
        gfx.SetTex(0, entry->GetTexId());
        quads.AddRect(x, -1, 0, 0, x + w, h - 1, 1, 1, 0, {1, 1, 1, 1});
        // The batch must go out before the next texture is bound to stage 0, or its rectangle
        // would be drawn with the wrong one.
        quads.Flush();
        // Only painted textures advance x, so skipped entries leave no gap. Nothing wraps: a long
        // strip runs out past x = 1.
        x += w;
    }
}
