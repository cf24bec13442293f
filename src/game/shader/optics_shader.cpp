/*
 * Gives a flat surface a picture of the scene seen through its plane, by rendering the current
 * view again into a texture. Definition, graphics side, instance and job each wrap an optional
 * child shader and forward calls to it. The job enlists itself under the optics method; when
 * performed, it takes the surface's plane, bends a copy of the view around it, draws that into a
 * render target and pushes the texture onto the render job's channels. The nested views forbid
 * optics, so the work goes one level deep. The target counter and the two simple matrices are
 * shared between all surfaces.
 */
#include "game/shader/optics_shader.h"

#include <cmath>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/access_int.h"
#include "eng/interf/model_mesh.h"
#include "eng/interf/render_ctx.h"
#include "frm/eng/paint/given_attr_chan.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/tex_pool.h"
#include "game/base/globals.h"
#include "game/base/singletons.h"
#include "game/shader/fullscreen_shader.h"
#include "game/shader/render_target.h"
#include "game/shader/screen_rect.h"
#include "game/shader/shader_util.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Mat4 = v3d_CUtilMat4x4<float>;

/// Counts the targets chosen, for the alternation between the two screen targets.
struct TargetCounter {
    // Only the lowest bit is ever used, so the count may wrap round.
    std::uint32_t next = 0;
};

// Points at the mesh's own position array without copying it, so the mesh data must stay in place
// for as long as the stream is used.
v3d_CDrvGfxStream PointStream(const v3d_CEngModelMesh& mesh) {
    v3d_CDrvGfxStream s;
    s.source = mesh.points.id.owner;
    s.sourceKey[0] = mesh.points.id.stamp;
    s.sourceKey[1] = mesh.points.id.key;
    s.type = v3d_DrvGfxElem::Float3;
    s.stride = sizeof(Vec3);
    s.data = mesh.points.data;
    return s;
}

// Skinned geometry wins whenever it is present: if it has no points the result is null, with no
// fall back to the plain geometry.
const v3d_CEngModelMesh* PosedGeom(const v3d_CEngRenderJob& job) {
    const v3d_CEngModelMesh* mesh = job.skinnedGeom != nullptr ? job.skinnedGeom : job.plainGeom;
    return mesh != nullptr && mesh->points.data != nullptr ? mesh : nullptr;
}

// Both objects are placed on the given stack and nothing here destroys them, so they last only as
// long as that memory does. The surface's positions serve as texture coordinates, turned by the
// matrix. With a null matrix only the texture is pushed, which is how RenderSimple leaves the
// coordinates to the shared matrices.
void PushChannels(v3d_CEngRenderJob& job, v3d_CUtilMemStack& stack, int texId, const Mat4* texMatrix,
                  const v3d_CEngModelMesh& mesh) {
    auto* tex = ::new (stack.AllocItems<v3d_CEngUtilGivenTexChanGfx>(1)) v3d_CEngUtilGivenTexChanGfx(texId);
    job.params.texChannels.PushBack(stack, tex);
    if (texMatrix == nullptr) return;
    auto* coords = ::new (stack.AllocItems<v3d_CEngUtilGivenAttrChanGfx>(1)) v3d_CEngUtilGivenAttrChanGfx;
    coords->texMatrix = *texMatrix;
    coords->stream = PointStream(mesh);
    job.params.attrChannels.PushBack(stack, coords);
}

/// Begins the target, clears it and draws the view into it with the paint methods.
void DrawIntoTarget(v3d_CEngRenderJobCtx& ctx, const ShaderZantorOpticsTexSizeData& data, const v3d_CEngViewRec& view,
                    int width, int height, int texId) {
    v3d_CDrvGfxEng& gfx = *ctx.gfx;
    const v3d_CDrvGfxTexTarget target{texId, -1, -1};
    gfx.BeginTarget(width, height, {&target, 1});
    // Cleared whatever the flags say, so a target into which neither method draws ends up as
    // transparent black instead of keeping an older picture.
    gfx.Clear({0, 0, 0, 0}, 1.0f, 0);
    {
        // The frame covers only the nested renders. Callers push their channels after this
        // function returns, so those allocations lie outside the frame; pushing them inside it
        // would tie them to its scope.
        const v3d_CUtilMemStackFrame nested(*ctx.memStack);
        if (!data.noDraw) {
            ctx.renderCtx->Render(&view, static_cast<std::uint32_t>(data.methodPaint), nullptr);
            // Asks for depth and stencil to be cleared, so that the extra method draws over the
            // colours of the main one without being tested against its depth.
            shader::FullscreenFx_ResetState(gfx, true);
        }
        // The default of -1 and a value of 0 both skip this render.
        if (data.extraMethodPaint >= 1)
            ctx.renderCtx->Render(&view, static_cast<std::uint32_t>(data.extraMethodPaint), nullptr);
    }
    gfx.EndTargetAlt();
}

}  // namespace

namespace shader {

// The pair that the programs of other surfaces (the underwater shader's texture matrices) read.
Mat4& Optics_SimpleReflectionMatrix() {
    return ShaderUtil_OpticsMatrices().reflection;
}

Mat4& Optics_SimpleRefractionMatrix() {
    return ShaderUtil_OpticsMatrices().refraction;
}

// The counter moves on with each call, even when target 3 is returned. Otherwise an even count
// gives 1 and an odd one 2, or 0 in place of 2 while distortion is on and the driver needs no
// workaround. Counts 0, 1, 2 thus give 1, 2, 1 without distortion and 1, 0, 1 with it.
int Optics_PickTarget(bool texbem, bool chipWorkaround) {
    const std::uint32_t k = base::GameValue<TargetCounter>().next++;
    if (texbem && chipWorkaround) return 3;
    int choice = 1 + static_cast<int>(k & 1u);
    if (choice == 2 && base::Globals().effects.distortionLevel > 0 && !chipWorkaround) choice = 0;
    return choice;
}

// Fixes where the alternation resumes: after a reset to 0 the next ordinary pick is 1, after a
// reset to 1 it is 2 or its substitute 0.
void Optics_ResetTargetCounter(std::uint32_t value) {
    base::GameValue<TargetCounter>().next = value;
}

// Builds p + (coeff - 1)(n·p + d)n, which multiplies a point's distance from the plane by coeff
// and leaves points on the plane where they are. The normal must have unit length. With n = (0, 0,
// 1), d = -2 and coeff = -1, the z row becomes -z + 4, so z = 5 (3 in front) lands on -1 (3
// behind).
Mat4 Optics_PlaneScale(const Vec3& n, float d, float coeff) {
    Mat4 m = Mat4::Identity();
    const float k = coeff - 1;
    const float nv[3] = {n.x, n.y, n.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m.At(r, c) += k * nv[r] * nv[c];
        m.At(r, 3) = k * d * nv[r];
    }
    return m;
}

// Replaces only the depth row of the projection, so that the near plane falls on the given plane
// while x, y and w, and with them the place on the screen, stay the same. The plane is in the
// space the projection takes its points from, with its positive side kept.
Mat4 Optics_ObliqueNear(const Mat4& proj, const Vec4& plane) {
    const Mat4 inv = proj.GetInverse();
    // Planes transform by the inverse transpose, so this is the plane in clip space; just the
    // signs of its x and y are needed, to choose a far corner.
    const Vec4 c = inv.GetTransposed().Mul(plane);
    // That far corner of the clip volume, taken back through the projection. It fixes the scale k:
    // the new depth row at q gives 2wq - wq = wq, which is depth 1 after the divide, so the far
    // plane still passes through the corner.
    const Vec4 q = inv.Mul(Vec4{ShaderUtil_Sign(c.x), ShaderUtil_Sign(c.y), 1, 1});
    const float cq = plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
    const Vec4 w{proj.At(3, 0), proj.At(3, 1), proj.At(3, 2), proj.At(3, 3)};
    const float wq = w.x * q.x + w.y * q.y + w.z * q.z + w.w * q.w;
    const float k = 2 * wq / cq;
    // A plane through q makes cq zero, and a projection without a usable inverse gives values that
    // are not finite. The ordinary near plane is then kept.
    if (!std::isfinite(k) || !c.IsFinite()) return proj;
    Mat4 out = proj;
    out.At(2, 0) = k * plane.x - w.x;
    out.At(2, 1) = k * plane.y - w.y;
    out.At(2, 2) = k * plane.z - w.z;
    out.At(2, 3) = k * plane.w - w.w;
    return out;
}

bool Optics_SetupMirrorView(const v3d_CEngViewRec& view, const Vec3& n, float d,
                            const ShaderZantorOpticsTexSizeData& data, int instPos, v3d_CEngViewRec& out) {
    // The data's flag acts as a limit of 1 or 0: when set, only a view at level 0 passes, and when
    // clear, not even that one. On false the output is left untouched.
    if (!(view.recursionLevel < (data.maxRecursion ? 1 : 0))) return false;
    out = view;
    // The kept side, in the camera space whose points are drawn: a mirror keeps what lies on the
    // viewer's side (its image appears behind the surface), a refraction what lies beyond.
    const float coeff = data.coeff;
    const Vec4 viewerSide{n.x, n.y, n.z, d};
    const Vec4 farSide{-n.x, -n.y, -n.z, -d};
    const Vec4 kept = coeff < 0 ? viewerSide : farSide;
    // A coefficient of 1 would change nothing, and 0 would flatten the scene onto the plane and
    // leave a projection without an inverse. With 0.75, a point 4 beyond the plane is drawn as if
    // it were 3 beyond. A negative coefficient also reverses the winding, hence the toggled mirror
    // flag.
    if (coeff != 0 && coeff != 1) {
        out.proj = view.proj.Mul(Optics_PlaneScale(n, d, coeff));
        if (coeff < 0) out.mirrored = !view.mirrored;
    }
    // Must follow the plane scaling, because the near plane is worked out from the final x, y and
    // w rows. The kept side needs no reflecting, as it applies to points before the scaling.
    if (data.useCompactFrustum) out.proj = Optics_ObliqueNear(out.proj, kept);
    out.recursionLevel = view.recursionLevel + 1;
    out.hiddenPosId = instPos;
    out.clipPlane = kept;
    out.secondPlane = viewerSide;
    // Renders into textures start no optics of their own and render no coupled views.
    out.opticsAllowed = false;
    out.frustumTest = nullptr;
    out.nextWhenCoupled = false;
    out.nextWhenUncoupled = false;
    // Scales the size recorded in the view, not the target: 0.5 turns 640 into 320. Zero or less
    // leaves the size alone.
    if (data.precision > 0) {
        out.width *= data.precision;
        out.height *= data.precision;
    }
    return true;
}

}  // namespace shader

v3d_EngPerformValue ShaderZantorOpticsTexSizeJob::EnlistLight(v3d_CEngRenderJob* lightJob, v3d_EngPerformValue value,
                                                              v3d_CEngRenderJob* litJob,
                                                              v3d_CEngRenderList& lightList) {
    return m_child != nullptr ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
}

void ShaderZantorOpticsTexSizeJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                          v3d_CEngRenderList& list) {
    if (m_child != nullptr) m_child->Enlist(job, method, selector, list);
    // The child is offered every method, while this job's own entry is added for the optics method
    // alone.
    if (method == shader::kOpticsMethod) EngUtil_AddKeyedPass(list, job, this, m_data.keyGroup, 0, 0);
}

void ShaderZantorOpticsTexSizeJob::PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) {
    if (m_child != nullptr) m_child->PerformLight(entry, litJob);
}

namespace {

/// What one optics render works with: the job, its context, the surface's plane and the target size.
struct OpticsPass {
    // References only, so a pass must not outlive the Perform call that builds it.
    v3d_CEngRenderJob& job;
    v3d_CEngRenderJobCtx& ctx;
    const ShaderZantorOpticsTexSizeData& data;
    const v3d_CEngModelMesh& mesh;
    Vec3 n;
    float d;
    bool chip;
    int width;
    int height;
};

/// The render target's texture id, 0 without one.
int OpticsTargetTex(const OpticsPass& pass) {
    v3d_CEngUtilGivenTexChanGfx* target =
        shader::RenderTarget_Get(shader::Optics_PickTarget(pass.data.texbem, pass.chip));
    return target != nullptr ? target->GetFixedTexId() : 0;
}

/// A simple reflection or refraction: the whole view, mirrored or not, with the near plane on the
/// surface, and the matrix from the surface into the texture kept for the surface's shader.
void RenderSimple(const OpticsPass& pass) {
    const v3d_CEngViewRec& view = *pass.ctx.view;
    const Vec3& n = pass.n;
    const float d = pass.d;
    // Only from a view port's own render: a surface must never render itself into its own texture.
    if (view.recursionLevel != 0) return;
    // Starts as a full copy, so whatever is not changed below carries over from the outer view.
    auto* sub = ::new (pass.ctx.memStack->AllocItems<v3d_CEngViewRec>(1)) v3d_CEngViewRec(view);
    const Vec4 viewerSide{n.x, n.y, n.z, d};
    Vec4 kept{-n.x, -n.y, -n.z, -d};
    if (pass.data.simpleReflection) {
        sub->proj = view.proj.Mul(shader::Optics_PlaneScale(n, d, -1));
        sub->mirrored = true;
        kept = viewerSide;
    }
    // Comes after the reflection, whose projection it builds on. The near plane does the cutting
    // here, and the separate clip plane is emptied below.
    sub->proj = shader::Optics_ObliqueNear(sub->proj, kept);
    sub->recursionLevel = view.recursionLevel + 1;
    sub->clipPlane = {};
    sub->secondPlane = viewerSide;
    sub->opticsAllowed = false;
    sub->frustumTest = nullptr;
    sub->nextWhenCoupled = sub->nextWhenUncoupled = false;
    const int texId = OpticsTargetTex(pass);
    if (texId == 0) return;
    DrawIntoTarget(pass.ctx, pass.data, *sub, pass.width, pass.height, texId);
    PushChannels(pass.job, *pass.ctx.memStack, texId, nullptr, pass.mesh);
    // Takes clip coordinates to texture coordinates before the divide: x becomes 0.5x + 0.5w, so
    // -w gives 0 and w gives 1.
    Mat4 b = Mat4::Identity();
    b.At(0, 0) = b.At(1, 1) = 0.5f;
    b.At(0, 3) = b.At(1, 3) = 0.5f;
    const v3d_CUtilTranslQuat<float> world{pass.job.transf.t, pass.job.transf.q};
    // The outer view's projection serves even for a reflection, since points on the plane are not
    // moved by it and the oblique near plane alters depth alone. The matrix is shared, so a later
    // simple surface of the same kind overwrites it.
    const Mat4 m = b.Mul(view.proj).Mul(v3d_UtilMat4x4FromTranslQuat(world));
    (pass.data.simpleReflection ? shader::Optics_SimpleReflectionMatrix() : shader::Optics_SimpleRefractionMatrix()) =
        m;
    pass.ctx.gfx->UpdateClientSize(0);
}

/// The texture matrix of a mirror view narrowed to the surface's screen rectangle; unless the whole
/// view port is used, the rectangle is snapped to the target's pixels and the sub-view's port moved
/// with it.
Mat4 MirrorTexMatrix(const OpticsPass& pass, const Mat4& narrowed, float x0, float y0, float x1, float y1,
                     v3d_CEngViewRec& sub) {
    const v3d_CEngViewRec& view = *pass.ctx.view;
    Mat4 t = shader::ShaderUtil_ClipToTexMatrix(narrowed);
    if (!pass.data.useFullViewport && view.width > 0 && view.height > 0) {
        const float w = static_cast<float>(pass.width), h = static_cast<float>(pass.height);
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
        const float rcx = shader::ShaderUtil_Round(cx * w) / w, rcy = shader::ShaderUtil_Round(cy * h) / h;
        // The rectangle's size in screen pixels over the target's size. For x from 0.25 to 0.75, a
        // view 800 wide and a target 1024 wide, hx is 0.25 and sx is 0.25 / 0.64 = 0.390625, which
        // is 400 of 1024 pixels.
        const float sx = hx / (0.5f * w / view.width), sy = hy / (0.5f * h / view.height);
        // Chosen so that the snapped centre rcx maps back onto cx. In the same example both are
        // 0.5, tx is 0.3046875, and the port runs from pixel 312 to 712.
        const float tx = cx - sx * rcx, ty = cy - sy * rcy;
        Mat4 f = Mat4::Identity();
        f.At(0, 0) = sx;
        f.At(0, 3) = tx;
        f.At(1, 1) = sy;
        f.At(1, 3) = ty;
        t = f.Mul(t);
        // The port and the texture matrix must take the same offset and scale, or the surface
        // would read beside the picture drawn for it.
        sub.viewportMin = {tx, ty, sub.viewportMin.z};
        sub.viewportMax = {tx + sx, ty + sy, sub.viewportMax.z};
    }
    t = v3d_UtilMat4x4MulTranslQuat(t, pass.job.transf);
    // Drops the surface's own z from the coordinates. This has to come after the multiplication by
    // the job's transform; before it, the column would belong to camera space.
    for (int r = 0; r < 4; ++r) t.At(r, 2) = 0;
    return t;
}

/// A mirror: the view reflected in the surface's plane, narrowed to the surface's screen rectangle
/// (enlarged as the data asks).
void RenderMirror(const OpticsPass& pass) {
    const v3d_CEngViewRec& view = *pass.ctx.view;
    v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(pass.ctx);
    const int instPos = access != nullptr ? access->GetInstPos(pass.job.instId) : 0;
    auto* sub = ::new (pass.ctx.memStack->AllocItems<v3d_CEngViewRec>(1)) v3d_CEngViewRec;
    if (!shader::Optics_SetupMirrorView(view, pass.n, pass.d, pass.data, instPos, *sub)) return;
    Vec3 lower, upper;
    if (!shader::ShaderUtil_BoxScreenRect(pass.job, lower, upper)) return;
    // Grows the rectangle about its centre and keeps its depth range: 0.2 to 0.6 with a factor of
    // 1.5 becomes 0.1 to 0.7. Factors up to 1 have no effect.
    if (pass.data.enlarge > 1) {
        const Vec3 c = (lower + upper) * 0.5f, h = (upper - lower) * (0.5f * pass.data.enlarge);
        lower = {c.x - h.x, c.y - h.y, lower.z};
        upper = {c.x + h.x, c.y + h.y, upper.z};
    }
    Mat4 narrowed = view.proj;
    shader::ShaderUtil_NarrowView(upper, lower, narrowed, *sub);
    // The narrowed port is read out before it is reset to the whole target just below;
    // MirrorTexMatrix needs the old corners.
    const float x0 = sub->viewportMin.x, y0 = sub->viewportMin.y;
    const float x1 = sub->viewportMax.x, y1 = sub->viewportMax.y;
    sub->viewportMin = {0, 0, view.viewportMin.z};
    sub->viewportMax = {1, 1, view.viewportMax.z};
    // Has to run before the drawing, as it may move the sub-view's port.
    const Mat4 t = MirrorTexMatrix(pass, narrowed, x0, y0, x1, y1, *sub);
    // Picked only once nothing else can stop the render, so surfaces that were turned down do not
    // advance the alternation.
    const int texId = OpticsTargetTex(pass);
    if (texId == 0) return;
    DrawIntoTarget(pass.ctx, pass.data, *sub, pass.width, pass.height, texId);
    PushChannels(pass.job, *pass.ctx.memStack, texId, &t, pass.mesh);
}

}  // namespace

// Hands the value back unchanged on every path; the result of the work is the drawn target and the
// channels pushed on the job. Each missing piece simply means no optics for this surface.
v3d_EngPerformValue ShaderZantorOpticsTexSizeJob::Perform(const v3d_CEngRenderPass& entry, v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr) return value;
    v3d_CEngRenderJobCtx& ctx = *job->jobCtx;
    if (ctx.gfx == nullptr || ctx.view == nullptr || ctx.memStack == nullptr || ctx.renderCtx == nullptr ||
        !ctx.view->opticsAllowed)
        return value;
    v3d_CDrvGfxEng& gfx = *ctx.gfx;
    if ((static_cast<std::uint32_t>(gfx.GetCapFlags()) & 0x2u) == 0) return value;
    // Called before the geometry is chosen below, so that the pose is there to be read.
    EngUtil_JobEnsurePoseQueryEx(*job);
    const v3d_CEngModelMesh* mesh = PosedGeom(*job);
    if (mesh == nullptr) return value;
    Vec3 n;
    float d = 0;
    if (!shader::ShaderUtil_JobPlane(job->transf, n, d)) return value;

    const ShaderZantorOpticsTexSizeData& data = m_data;
    const bool chip = gfx.NeedsChipWorkaround();
    int width = 0, height = 0;
    // The same condition makes Optics_PickTarget choose target 3, so the two must be changed
    // together or size and target would no longer match.
    if (data.texbem && chip)
        shader::RenderTarget_GetPow2OrScreenSize(width, height);
    else
        shader::RenderTarget_GetScreenSize(width, height);
    if (width < 1 || height < 1) return value;
    const OpticsPass pass{*job, ctx, data, *mesh, n, d, chip, width, height};
    // With both flags set, RenderSimple treats the surface as a reflection.
    if (data.simpleReflection || data.simpleRefraction)
        RenderSimple(pass);
    else
        RenderMirror(pass);
    return value;
}

void ShaderZantorOpticsTexSizeInst::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void ShaderZantorOpticsTexSizeInst::Restart() {
    if (m_child) m_child->Restart();
}

void ShaderZantorOpticsTexSizeInst::SetModelInst(v3d_CEngModelInst* modelInst) {
    if (m_child) m_child->SetModelInst(modelInst);
}

// Pushes texture 0 with the untransformed positions as coordinates before the child is told, so
// the child finds a texture and a coordinate channel already in place. Without skinned points or a
// stack this is skipped, but the child is still called.
void ShaderZantorOpticsTexSizeInst::SetQueryResult(v3d_CEngRenderJob* job) {
    v3d_CUtilMemStack* stack = job != nullptr && job->gfxAccess != nullptr ? job->gfxAccess->GetMemStack() : nullptr;
    const v3d_CEngModelMesh* mesh = job != nullptr && job->skinnedGeom != nullptr ? job->skinnedGeom : nullptr;
    if (stack != nullptr && mesh != nullptr && mesh->points.data != nullptr) {
        const Mat4 identity = Mat4::Identity();
        PushChannels(*job, *stack, 0, &identity, *mesh);
    }
    if (m_child) m_child->SetQueryResult(job);
}

// The job lives on the job context's stack, so it must not be deleted or kept beyond that memory.
// The child may be null, which the job's forwarding methods test for.
v3d_CEngShaderJob* ShaderZantorOpticsTexSizeInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return nullptr;
    v3d_CEngShaderJob* child = m_child ? m_child->CreateJob(job) : nullptr;
    return ::new (job->jobCtx->memStack->AllocItems<ShaderZantorOpticsTexSizeJob>(1))
        ShaderZantorOpticsTexSizeJob(*m_data, child);
}

void ShaderZantorOpticsTexSizeGfx::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

// The local pointer gives up its count on return, so the new instance must hold one of its own on
// the child.
void ShaderZantorOpticsTexSizeGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) {
    v3d_CUtilPtr<v3d_CEngShaderInst> child;
    if (m_child) m_child->CreateInst(child, instId);
    result = new ShaderZantorOpticsTexSizeInst(m_data.Get(), child.Get());
}

ShaderZantorOpticsTexSizeDef::ShaderZantorOpticsTexSizeDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                           v3d_CEngShaderFactory* childFactory,
                                                           v3d_CUtilQlmChunk* params)
    : m_data(new ShaderZantorOpticsTexSizeData) {
    ShaderZantorOpticsTexSizeData& d = *m_data;
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    d.methodMask = fields.ExtractInt("method_mask", false, 1);
    d.keyGroup = fields.ExtractInt("key_group", true, 0);
    d.enlarge = fields.ExtractFloat("enlarge", false, 0);
    d.precision = fields.ExtractFloat("precision", false, 0);
    v3d_CUtilStr childType, childInfo;
    fields.ExtractStr(childType, childInfo, "child_type", true, v3d_CUtilStr());
    v3d_CUtilQlmChunkPtr childParam = fields.ExtractChunk("child_param", true);
    d.maxRecursion = fields.ExtractBool("max_recursion", true, false);
    // Multiplies distances from the surface's plane: -1 is a plain mirror, 1 leaves the view
    // unscaled.
    d.coeff = fields.ExtractFloat("coeff", true, 0);
    d.useCompactFrustum = fields.ExtractBool("use_compact_frustum", false, false);
    d.useFullViewport = fields.ExtractBool("use_full_viewport", false, false);
    d.methodPaint = fields.ExtractInt("method_paint", true, 0);
    d.textureScale = fields.ExtractFloat("texture_scale", false, 1.0f);
    d.planeOffset = fields.ExtractFloat("plane_offset", false, 0);
    d.extraMethodPaint = fields.ExtractInt("extra_method_paint", false, -1);
    d.noDraw = fields.ExtractBool("no_draw", false, false);
    d.simpleReflection = fields.ExtractBool("simple_reflection", false, false);
    d.simpleRefraction = fields.ExtractBool("simple_refraction", false, false);
    d.texbem = fields.ExtractBool("texbem", false, false);
    fields.Finish();
    // No child type leaves the child null, and the surface then contributes its optics alone.
    if (childType.IsEmpty()) return;
    // The child is made at its own type's position, so that an unknown type is told where it is named.
    if (childInfo.IsEmpty()) childInfo = info;
    // A given factory makes the child and is also passed on to it, so that deeper children come
    // from the same factory; without one the environment makes it.
    if (childFactory != nullptr)
        childFactory->CreateDef(m_child, childInfo, v3d_CUtilStr(), childType, childFactory, childParam.Get());
    else
        env->CreateShaderDef(m_child, childInfo, childType, childParam.Get());
}

void ShaderZantorOpticsTexSizeDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void ShaderZantorOpticsTexSizeDef::GetBound(Vec3& centre, Vec3& halfExtents, v3d_EngParamBlock params,
                                            v3d_CEngModelDef* modelDef, bool finalData) {
    // Zeroed first, so that the outputs are defined without a child.
    centre = {};
    halfExtents = {};
    if (m_child) m_child->GetBound(centre, halfExtents, params, modelDef, finalData);
}

std::uint32_t ShaderZantorOpticsTexSizeDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                          bool finalData) {
    // The optics bit is added whatever the child answers, so that the job is also enlisted for its
    // render into the target.
    const std::uint32_t child = m_child ? m_child->GetMethodMask(params, modelDef, finalData) : 0u;
    return child | shader::kOpticsMethod;
}

void ShaderZantorOpticsTexSizeDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result, v3d_CUtilNotifyStore* changes,
                                             v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngShaderGfx> child;
    if (m_child) m_child->CreateGfx(child, changes, gfxEnv);
    result = new ShaderZantorOpticsTexSizeGfx(m_data.Get(), child.Get());
}
