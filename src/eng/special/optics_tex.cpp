/*
 * Renders the scene a second time, reflected or refracted at a flat surface, into a pooled texture
 * that a child shader then maps onto that surface. In the early pass Perform has
 * EngSpecial_OpticsView derive the second view, runs a nested render with it and appends the
 * texture and its coordinates to the job's channels, where the child's later passes find them.
 * When no texture can be made the channels are still added, with texture id 0 and an identity
 * matrix. The recursion level carried in the view stops surfaces that show each other from nesting
 * without end.
 */
#include "eng/special/optics_tex.h"

#include <algorithm>
#include <cmath>

#include "drv/interf/gfx_eng.h"
#include "eng/interf/access_int.h"
#include "eng/interf/render_ctx.h"
#include "eng/special/special_child.h"
#include "eng/special/special_math.h"
#include "frm/eng/paint/given_attr_chan.h"
#include "frm/eng/render/job_ctx.h"
#include "frm/eng/render/job_model.h"
#include "frm/eng/render/render_begin.h"
#include "frm/eng/render/render_list.h"
#include "frm/eng/render/tex_pool.h"
#include "util/mem/mem_stack.h"
#include "util/quilm/extract.h"

namespace {

using Vec3 = v3d_CUtilVec3<float>;
using Vec4 = v3d_CUtilVec4<float>;
using Mat4 = v3d_CUtilMat4x4<float>;

constexpr std::uint32_t kPrePass = static_cast<std::uint32_t>(v3d_EngKind::PaintEarly);
// The pool gives no larger render target for a mirror.
constexpr int kTexSizeLimit = 512;

/// The scaling about the plane through p with unit normal n by factor b along n.
Mat4 PlaneScale(const Vec3& n, const Vec3& p, float b) {
    // Builds I + (b - 1) n nT with a translation that holds the plane still. For n = (0, 0, 1), p
    // = (0, 0, 5) and b = -1, z becomes 10 - z: 7 goes to 3 and 5 stays at 5. A normal that is not
    // of unit length would scale by the wrong amount.
    Mat4 m = Mat4::Identity();
    const float k = b - 1;
    const float np = n.Dot(p);
    const float nv[3] = {n.x, n.y, n.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m.At(r, c) += k * nv[r] * nv[c];
        m.At(r, 3) = -k * nv[r] * np;
    }
    return m;
}

/// The projection with its near plane moved onto the plane (a, b, c, d) of the space it projects, the
/// kept side positive: nothing between the eye and the surface is drawn. Unchanged where the plane
/// cannot be placed (a singular projection, or the eye on the plane).
Mat4 ObliqueNear(const Mat4& m, const Vec4& plane) {
    const Mat4 inv = m.GetInverse();
    // Planes transform by the inverse transpose of the matrix that moves points, here from the
    // projected space to clip space.
    const Vec4 clipPlane = inv.GetTransposed().Mul(plane);
    const auto sign = [](float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; };
    // The corner of the far plane that lies deepest on the kept side, brought back from clip
    // space.
    const Vec4 q = inv.Mul(Vec4{sign(clipPlane.x), sign(clipPlane.y), 1, 1});
    const float cq = plane.x * q.x + plane.y * q.y + plane.z * q.z + plane.w * q.w;
    const Vec4 w{m.At(3, 0), m.At(3, 1), m.At(3, 2), m.At(3, 3)};
    const float wq = w.x * q.x + w.y * q.y + w.z * q.z + w.w * q.w;
    // Chosen so that z equals w at that corner: the new z there is k * cq - wq = 2 * wq - wq = wq.
    // The far plane thus still passes through it, and the depth range is not spent beyond the view
    // volume.
    const float k = 2 * wq / cq;
    if (!v3d_UtilIsFinite(k) || !clipPlane.IsFinite()) return m;
    Mat4 out = m;
    // The near plane is where z + w is 0, and the new z row plus the w row is k times the plane,
    // so the two coincide. The x, y and w rows stay, so the picture keeps its shape and only depth
    // values change.
    out.At(2, 0) = k * plane.x - w.x;
    out.At(2, 1) = k * plane.y - w.y;
    out.At(2, 2) = k * plane.z - w.z;
    out.At(2, 3) = k * plane.w - w.w;
    return out;
}

/// Maps the screen rectangle (fractions 0 to 1) onto the whole clip range.
Mat4 CropMatrix(float x0, float y0, float x1, float y1) {
    Mat4 m = Mat4::Identity();
    // Both extents must be above 0, which ScreenRect ensures before it returns true. For x from
    // 0.5 to 1 the scale is 2 and the offset -1, so clip x 0 goes to -1 and 1 stays at 1.
    const float hx = x1 - x0, hy = y1 - y0;
    m.At(0, 0) = 1 / hx;
    m.At(0, 3) = -((x0 + x1) - 1) / hx;
    m.At(1, 1) = 1 / hy;
    m.At(1, 3) = -((y0 + y1) - 1) / hy;
    return m;
}

/// The rectangle the box covers on the screen, in fractions 0 to 1: the box clipped at the near
/// plane, its outline clipped to the screen. False when the box lies wholly outside the view volume.
bool ScreenRect(const Mat4& proj, const v3d_CUtilTranslQuat<float>& transf, const Vec3& centre, const Vec3& half,
                float rect[4]) {
    Vec4 clip[8];
    bool beyondFar = true;
    for (int k = 0; k < 8; ++k) {
        // Each bit of k picks the sign along one axis: k = 5 is +x, -y, +z. Corners that differ in
        // one bit therefore share an edge, which the clipping loop relies on.
        const Vec3 corner{centre.x + ((k & 1) ? half.x : -half.x), centre.y + ((k & 2) ? half.y : -half.y),
                          centre.z + ((k & 4) ? half.z : -half.z)};
        clip[k] = proj.Mul(Vec4::FromVec3(transf.TransformPoint(corner), 1));
        if (!(clip[k].z > clip[k].w)) beyondFar = false;
    }
    // Distance inside the near plane (z = -w), linear along every edge.
    const auto inside = [](const Vec4& c) { return c.z + c.w; };
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    int taken = 0;
    const auto take = [&](const Vec4& c) {
        // Dividing by a w near 0 or below it would throw the point far off or mirror it, and so
        // spoil the rectangle.
        if (!(c.w > 1e-6f)) return;
        ++taken;
        const float x = c.x / c.w, y = c.y / c.w;
        lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
    };
    for (int k = 0; k < 8; ++k) {
        if (inside(clip[k]) >= 0) take(clip[k]);
        for (const int axis : {1, 2, 4}) {
            // Taking an edge only from the end whose bit is clear visits each of the 12 edges
            // once.
            if ((k & axis) != 0) continue;
            const Vec4& p = clip[k];
            const Vec4& q = clip[k | axis];
            const float dp = inside(p), dq = inside(q);
            if ((dp < 0) == (dq < 0)) continue;
            // The fraction along the edge where it meets the near plane: distances 3 and -1 give
            // 0.75. One end is negative and the other is not, so the divisor cannot be 0.
            const float t = dp / (dp - dq);
            take({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t, p.w + (q.w - p.w) * t});
        }
    }
    if (taken == 0 || beyondFar) return false;
    for (int a = 0; a < 2; ++a) {
        if (!(hi[a] > -1) || !(lo[a] < 1)) return false;
        // Stored as x0, y0, x1, y1. A span from -3 to 0 is cut to -1 to 0 and becomes 0 to 0.5.
        rect[a] = (std::max(lo[a], -1.0f) + 1) * 0.5f;
        rect[a + 2] = (std::min(hi[a], 1.0f) + 1) * 0.5f;
        // A rectangle without width or height is refused, as the crop divides by both.
        if (!(rect[a + 2] > rect[a])) return false;
    }
    return true;
}

/// Clip coordinates to projective texture coordinates of the used part (fx, fy) of the texture, with
/// the depth output cleared.
Mat4 ClipToTex(float fx, float fy) {
    Mat4 m;
    // The offsets sit in the w column, so they still hold after the division by w. With fx = 0.5,
    // clip x = -w gives 0 and x = w gives 0.5, the end of the used part.
    m.At(0, 0) = 0.5f * fx;
    m.At(0, 3) = 0.5f * fx;
    m.At(1, 1) = 0.5f * fy;
    m.At(1, 3) = 0.5f * fy;
    m.At(3, 3) = 1;
    return m;
}

v3d_CDrvGfxStream PointStream(const v3d_CEngModelMesh& mesh) {
    v3d_CDrvGfxStream s;
    s.source = mesh.points.id.owner;
    s.sourceKey[0] = mesh.points.id.stamp;
    s.sourceKey[1] = mesh.points.id.key;
    s.type = v3d_DrvGfxElem::Float3;
    s.stride = sizeof(Vec3);
    // The stream points at the mesh's own data, so the mesh must outlive the passes that read it.
    s.data = mesh.points.data;
    return s;
}

/// The two channels for the child's passes, on the stack for this render.
void PushChannels(v3d_CEngRenderJob& job, v3d_CUtilMemStack& stack, int texId, const Mat4& texMatrix,
                  const v3d_CEngModelMesh& mesh) {
    // Both objects have to last until the child's passes have run, so they must not be allocated
    // inside a stack frame that closes before then.
    auto* tex = ::new (stack.AllocItems<v3d_CEngUtilGivenTexChanGfx>(1)) v3d_CEngUtilGivenTexChanGfx(texId);
    auto* coords = ::new (stack.AllocItems<v3d_CEngUtilGivenAttrChanGfx>(1)) v3d_CEngUtilGivenAttrChanGfx;
    coords->texMatrix = texMatrix;
    coords->stream = PointStream(mesh);
    job.params.texChannels.PushBack(stack, tex);
    job.params.attrChannels.PushBack(stack, coords);
}

}  // namespace

v3d_EngPerformValue v3d_CEngShaderSpecialOpticsTexJob::EnlistLight(v3d_CEngRenderJob* lightJob,
                                                                   v3d_EngPerformValue value, v3d_CEngRenderJob* litJob,
                                                                   v3d_CEngRenderList& lightList) {
    return m_child != nullptr ? m_child->EnlistLight(lightJob, value, litJob, lightList) : value;
}

void v3d_CEngShaderSpecialOpticsTexJob::Enlist(v3d_CEngRenderJob* job, std::uint32_t method, std::uint32_t selector,
                                               v3d_CEngRenderList& list) {
    if (m_child != nullptr) m_child->Enlist(job, method, selector, list);
    // The child is enlisted for whatever method comes in, while the texture is made once, ahead of
    // the main paint that uses it.
    if (method == kPrePass && (selector & m_data.methodMask) != 0) EngUtil_AddKeyedPass(list, job, this, 0, 0, 0);
}

void v3d_CEngShaderSpecialOpticsTexJob::PerformLight(const v3d_CEngRenderPass& entry, v3d_CEngRenderJob* litJob) {
    if (m_child != nullptr) m_child->PerformLight(entry, litJob);
}

v3d_EngPerformValue v3d_CEngShaderSpecialOpticsTexJob::Perform(const v3d_CEngRenderPass& entry,
                                                               v3d_EngPerformValue value) {
    v3d_CEngRenderJob* job = entry.job;
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return value;
    // The pose is ensured before the mesh is picked, and skinned geometry goes before plain, so
    // that the coordinates match the surface as it is drawn.
    EngUtil_JobEnsurePoseQueryEx(*job);
    const v3d_CEngModelMesh* mesh = job->skinnedGeom != nullptr ? job->skinnedGeom : job->plainGeom;
    if (mesh == nullptr || mesh->points.data == nullptr) return value;
    Mat4 texMatrix = Mat4::Identity();
    const int texId = RenderTexture(*job, *mesh, texMatrix);
    // The channels are pushed for texture id 0 as well, so the child finds the same number of
    // channels whether or not the nested render took place.
    PushChannels(*job, *job->jobCtx->memStack, texId, texMatrix, *mesh);
    // A nested render leaves the driver in its own state.
    return texId != 0 ? nullptr : value;
}

int v3d_CEngShaderSpecialOpticsTexJob::RenderTexture(v3d_CEngRenderJob& job, const v3d_CEngModelMesh& mesh,
                                                     Mat4& texMatrix) {
    v3d_CEngRenderJobCtx& jobCtx = *job.jobCtx;
    const v3d_CEngViewRec* view = jobCtx.view;
    v3d_CDrvGfxEng* gfx = jobCtx.gfx;
    if (view == nullptr || gfx == nullptr || !view->opticsAllowed || jobCtx.renderCtx == nullptr ||
        jobCtx.frame == nullptr || m_pool == nullptr)
        return 0;
    if ((static_cast<std::uint32_t>(gfx->GetCapFlags()) & static_cast<std::uint32_t>(v3d_DrvGfxCap::Always)) == 0)
        return 0;
    v3d_CEngAccessInt* access = EngUtil_JobCtxAccess(jobCtx);
    const int posId = access != nullptr ? access->GetInstPos(job.instId) : 0;
    const v3d_CEngShaderSpecialOpticsTexData& data = m_data;
    v3d_CUtilMemStack& stack = *jobCtx.memStack;
    // Allocated before the nested frame opens, so the record is still there when the texture
    // matrix is read after that frame has closed.
    auto* optics = new (stack.AllocItems<v3d_CEngSpecialOpticsView>(1)) v3d_CEngSpecialOpticsView;
    if (!EngSpecial_OpticsView(data, *view, job.transf, mesh, posId, gfx, *optics)) return 0;

    // EngSpecial_OpticsView builds the same value to adjust the texture size; the two expressions
    // have to change together, or the size would be fitted to other properties than the texture
    // has.
    const v3d_DrvGfxTexProp props = static_cast<v3d_DrvGfxTexProp>(data.useRectTex ? 0x10003u : 0x10001u);
    v3d_CUtilPtr<v3d_CEngTexPoolEntry> entry;
    m_pool->Take(entry, props, optics->texWidth, optics->texHeight, 1);
    if (!entry || entry->GetTexId() == 0) return 0;
    // The local hold ends with this function, but the child samples the texture in later passes,
    // so the frame is given one of its own.
    EngUtil_FrameKeepTex(*jobCtx.frame, stack, entry.Get());
    v3d_CDrvGfxTexTarget target;
    target.texId = entry->GetTexId();
    v3d_CEngUtilStdRenderBeginSingleTex begin(gfx, optics->texWidth, optics->texHeight, target, {0, 0, 0, 0}, 1, 0);
    {
        // Gives back what the nested render takes from the stack. The block closes before the
        // caller pushes the channels, which have to stay.
        const v3d_CUtilMemStackFrame nested(stack);
        jobCtx.renderCtx->Render(&optics->view, static_cast<std::uint32_t>(data.methodPaint), &begin);
    }
    gfx->EndTarget();
    texMatrix = optics->texMatrix;
    return target.texId;
}

void v3d_CEngShaderSpecialOpticsTexInst::SetQueryResult(v3d_CEngRenderJob* job) {
    v3d_CUtilMemStack* stack = job != nullptr && job->gfxAccess != nullptr ? job->gfxAccess->GetMemStack() : nullptr;
    // A query has no rendered texture, so the child gets id 0 and an identity matrix, but the same
    // channel layout as in a render. The channels must be in place before the base class goes on
    // with the job.
    if (stack != nullptr && job->plainGeom != nullptr && job->plainGeom->points.data != nullptr)
        PushChannels(*job, *stack, 0, Mat4::Identity(), *job->plainGeom);
    v3d_CEngSpecialWrapInst::SetQueryResult(job);
}

v3d_CEngShaderJob* v3d_CEngShaderSpecialOpticsTexInst::CreateJob(v3d_CEngRenderJob* job) {
    if (job == nullptr || job->jobCtx == nullptr || job->jobCtx->memStack == nullptr) return nullptr;
    // The child may be null here; the job checks for that before each call it forwards.
    v3d_CEngShaderJob* child = CreateChildJob(job);
    return new (job->jobCtx->memStack->AllocItems<v3d_CEngShaderSpecialOpticsTexJob>(1))
        v3d_CEngShaderSpecialOpticsTexJob(*m_data, m_pool.Get(), child);
}

void v3d_CEngShaderSpecialOpticsTexGfx::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderSpecialOpticsTexGfx::CreateInst(v3d_CUtilPtr<v3d_CEngShaderInst>& result, int instId) {
    result = new v3d_CEngShaderSpecialOpticsTexInst(m_data.Get(), m_pool.Get(),
                                                    EngSpecial_ChildInst(m_child.Get(), instId).Get());
}

bool EngSpecial_OpticsView(const v3d_CEngShaderSpecialOpticsTexData& data, const v3d_CEngViewRec& view,
                           const v3d_CUtilTranslQuat<float>& jobTransf, const v3d_CEngModelMesh& mesh, int instPosId,
                           v3d_CDrvGfxEng* gfx, v3d_CEngSpecialOpticsView& out) {
    const Vec3 n = jobTransf.RotateVector({0, 0, 1}).GetNormalized();
    const Vec3 t = jobTransf.t;
    // In camera space the eye is the origin, so -t points from the surface to it. A surface at (0,
    // 0, 5) with normal (0, 0, -1) gives 5 and is seen from the front; 0 or less means edge-on or
    // from behind.
    if (!n.IsFinite() || !(n.Dot(-t) > 0)) return false;
    // With a limit of 1 only a view at level 0 gets the texture; with 0 none does.
    if (view.recursionLevel >= data.maxRecursion) return false;

    v3d_CEngViewRec& second = out.view;
    second = view;
    const float b = data.coeff;
    // Only what lies on the camera's side is reflected; a refraction shows the far side.
    const Vec4 cameraSide = Vec4::FromVec3(n, -n.Dot(t));
    const Vec4 kept = b < 0 ? cameraSide : Vec4{-cameraSide.x, -cameraSide.y, -cameraSide.z, -cameraSide.w};
    // At 1 the scaling changes nothing, and at 0 it would flatten the scene onto the plane, so
    // both keep the view's own projection and clip plane.
    if (b != 0 && b != 1) {
        second.proj = view.proj.Mul(PlaneScale(n, t, b));
        second.clipPlane = kept;
        // A reflection reverses the winding of the triangles. The flag is toggled rather than set,
        // because a mirror seen in a mirror is the right way round again.
        if (b < 0) second.mirrored = !view.mirrored;
    }
    // Has to follow the scaling: the plane is given in the unscaled camera space, which the
    // combined matrix takes as its input.
    if (data.useCompactFrustum) second.proj = ObliqueNear(second.proj, kept);
    second.recursionLevel = view.recursionLevel + 1;
    second.hiddenPosId = instPosId;
    // The copied test belongs to the outer view, whose volume is not that of the reflected and
    // cropped one.
    second.frustumTest = nullptr;
    second.nextWhenCoupled = false;
    second.nextWhenUncoupled = false;
    float width = view.width, height = view.height;
    if (data.precision > 0) width *= data.precision, height *= data.precision;

    float rect[4];
    // The outer projection serves here although the scene uses the second one, because the scaling
    // leaves points on the surface's plane where they are.
    if (!ScreenRect(view.proj, jobTransf, mesh.boundCentre, mesh.boundHalfExtents, rect)) return false;
    // Widens about the centre: 0.4 to 0.6 with factor 1.5 becomes 0.35 to 0.65. Factors up to 1,
    // the default 0 among them, change nothing.
    if (data.enlarge > 1) {
        for (int a = 0; a < 2; ++a) {
            const float c = (rect[a] + rect[a + 2]) * 0.5f, h = (rect[a + 2] - rect[a]) * 0.5f * data.enlarge;
            // Beyond the screen's edges too: a child that bends the coordinates finds scene there.
            rect[a] = c - h;
            rect[a + 2] = c + h;
        }
    }
    const Mat4 crop = CropMatrix(rect[0], rect[1], rect[2], rect[3]);
    // Cropping comes last, on clip coordinates, so the texture's texels all go to the surface's
    // rectangle. A view 800 wide with a rectangle 0.25 wide then needs 200.
    second.proj = crop.Mul(second.proj);
    width *= rect[2] - rect[0];
    height *= rect[3] - rect[1];

    const int side = EngSpecial_OpticsTexSide(width, height);
    int texW = std::min(side, static_cast<int>(std::lround(view.width)));
    int texH = std::min(side, static_cast<int>(std::lround(view.height)));
    int depth = 1;
    const v3d_DrvGfxTexProp props = static_cast<v3d_DrvGfxTexProp>(data.useRectTex ? 0x10003u : 0x10001u);
    if (gfx != nullptr) gfx->AdjustTexSize(texW, texH, depth, props, kTexSizeLimit);
    // Also protects the divisions by the texture size below.
    if (texW < 1 || texH < 1) return false;

    float fx = 1, fy = 1;
    if (!data.useFullViewport) {
        // Whole texels, forgiving the rounding of the projection.
        fx = std::min(std::ceil(width - 1e-3f), static_cast<float>(texW)) / static_cast<float>(texW);
        fy = std::min(std::ceil(height - 1e-3f), static_cast<float>(texH)) / static_cast<float>(texH);
    }
    second.viewportMin = {0, 0, view.viewportMin.z};
    second.viewportMax = {fx, fy, view.viewportMax.z};
    second.width = fx * static_cast<float>(texW);
    second.height = fy * static_cast<float>(texH);
    out.texWidth = texW;
    out.texHeight = texH;
    // Read from right to left: mesh space to camera space, then the finished second projection,
    // then texture coordinates. It has to come after the crop, or the child would look up the
    // wrong place.
    out.texMatrix = ClipToTex(fx, fy).Mul(second.proj).Mul(v3d_UtilMat4x4FromTranslQuat(jobTransf));
    return true;
}

v3d_CEngShaderSpecialOpticsTexDef::v3d_CEngShaderSpecialOpticsTexDef(v3d_CEngShaderEnv* env, const v3d_CUtilStr& info,
                                                                     v3d_CUtilQlmChunk* params)
    : m_data(new v3d_CEngShaderSpecialOpticsTexData), m_pool(env->GetTexPool()) {
    v3d_CUtilQlmExtract fields(env->GetMsgHandler(), params);
    int mask = 1;
    fields.Get("method_mask", mask, 1)
        .Require("key_group", m_data->keyGroup, 0)
        .Get("enlarge", m_data->enlarge, 0.0f)
        .Get("precision", m_data->precision, 0.0f);
    m_data->methodMask = static_cast<std::uint32_t>(mask);
    m_child = EngSpecial_ReadChild(env, info, fields);
    // Read after the child, from the same chunk; Finish closes the extraction once the last field
    // has been taken.
    fields.Require("max_recursion", m_data->maxRecursion, 0)
        .Require("coeff", m_data->coeff, 0.0f)
        .Get("use_compact_frustum", m_data->useCompactFrustum, false)
        .Get("use_full_viewport", m_data->useFullViewport, false)
        .Get("use_recttex", m_data->useRectTex, true)
        .Require("method_paint", m_data->methodPaint, 0)
        .Finish();
}

void v3d_CEngShaderSpecialOpticsTexDef::AddNotify(v3d_CUtilNotify* notice) {
    if (m_child) m_child->AddNotify(notice);
}

void v3d_CEngShaderSpecialOpticsTexDef::GetBound(v3d_CUtilVec3<float>& centre, v3d_CUtilVec3<float>& halfExtents,
                                                 v3d_EngParamBlock params, v3d_CEngModelDef* modelDef, bool finalData) {
    centre = {};
    halfExtents = {};
    if (m_child) m_child->GetBound(centre, halfExtents, params, modelDef, finalData);
}

std::uint32_t v3d_CEngShaderSpecialOpticsTexDef::GetMethodMask(v3d_EngParamBlock params, v3d_CEngModelDef* modelDef,
                                                               bool finalData) {
    const std::uint32_t child = m_child ? m_child->GetMethodMask(params, modelDef, finalData) : 0u;
    // The early pass bit is added even if the child does not ask for it, since the texture is made
    // under that method.
    return child | kPrePass;
}

void v3d_CEngShaderSpecialOpticsTexDef::CreateGfx(v3d_CUtilPtr<v3d_CEngShaderGfx>& result,
                                                  v3d_CUtilNotifyStore* changes, v3d_CEngGfxEnv* gfxEnv) {
    v3d_CUtilPtr<v3d_CEngTexPoolGfx> pool;
    // Without a pool the pointer stays null, and RenderTexture then returns 0 before it touches
    // the driver.
    if (m_pool) m_pool->GetGfx(pool, gfxEnv);
    result = new v3d_CEngShaderSpecialOpticsTexGfx(
        m_data.Get(), EngSpecial_ChildGfx(m_child.Get(), changes, gfxEnv).Get(), pool.Get());
}
