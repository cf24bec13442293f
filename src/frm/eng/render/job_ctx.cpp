/*
 * Gathers what the jobs of one render share into a single record and puts the graphics driver into
 * the matching state. EngUtil_CreateJobCtx inverts the view's camera, derives the view-projection
 * matrix from it and then builds the culling tests, each step relying on the one before.
 * EngUtil_SwitchJobCtx later reads much of its state through the view pointer kept in the record,
 * so the view must live as long as the record does.
 */
#include "frm/eng/render/job_ctx.h"

#include <new>

#include "eng/interf/bound_test_std.h"
#include "eng/interf/gfx_env.h"
#include "frm/eng/render/render_util.h"

namespace {

// The camera-space plane (a, b, c, d), keeping a·x + b·y + c·z + d ≥ 0, as a plane test in world space:
// the plane's coefficients carried through the world-to-camera matrix.
v3d_CEngBoundTest* MakeClipPlaneTest(v3d_CUtilMemStack& stack, const v3d_CUtilVec4<float>& plane,
                                     const v3d_CUtilTranslQuat<float>& invCamera) {
    const v3d_CUtilMat4x4<float> toCamera = v3d_UtilMat4x4FromTranslQuat(invCamera);
    const float p[4] = {plane.x, plane.y, plane.z, plane.w};
    // The plane is multiplied as a row vector from the left, so no inverse is needed. For an
    // unrotated camera at z = 5, the plane (0, 0, 1, -1) becomes (0, 0, 1, -6).
    float w[4] = {};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) w[j] += p[i] * toCamera.At(i, j);
    }
    auto* test = new (stack.AllocItems<v3d_CEngUtilBoundTestPlane>(1)) v3d_CEngUtilBoundTestPlane;
    test->normal = {w[0], w[1], w[2]};
    // The constant moves to the other side of the inequality and changes sign: z - 6 ≥ 0 becomes z
    // ≥ 6, a distance of 6.
    test->distance = -w[3];
    return test;
}

}  // namespace

v3d_CEngRenderJobCtx* EngUtil_CreateJobCtx(v3d_CEngAccessGfxInt* gfxAccess, v3d_CEngRenderFrame* frame,
                                           v3d_CEngRenderCtx* renderCtx, const v3d_CEngViewRec* view) {
    if (gfxAccess == nullptr) return nullptr;
    v3d_CEngAccessInt* access = gfxAccess->GetAccess();
    v3d_CEngGfxEnv* gfxEnv = gfxAccess->GetGfxEnv();
    v3d_CUtilMemStack* stack = gfxAccess->GetMemStack();
    // Every check comes before the first allocation, so a failed call leaves nothing on the stack,
    // and the driver read further down cannot be null.
    if (access == nullptr || gfxEnv == nullptr || gfxEnv->gfxEng == nullptr || stack == nullptr) return nullptr;

    auto* jobCtx = new (stack->AllocItems<v3d_CEngRenderJobCtx>(1)) v3d_CEngRenderJobCtx;
    jobCtx->memStack = stack;
    jobCtx->frame = frame;
    jobCtx->simTime = access->GetSimTime();
    jobCtx->localTime = access->GetLocalTime();
    if (view != nullptr) {
        jobCtx->camera = view->camera;
        jobCtx->invCamera = EngUtil_CameraInverse(view->camera);
        jobCtx->viewProj = v3d_UtilMat4x4MulTranslQuat(view->proj, jobCtx->invCamera);
        // A frustum test supplied by the view is borrowed, not copied, and must stay valid as long
        // as the context.
        jobCtx->boundTests.PushBack(*stack, view->frustumTest != nullptr
                                                ? view->frustumTest
                                                : EngUtil_MakeFrustumTest(*stack, *view, jobCtx->viewProj));
        const v3d_CUtilVec4<float>& plane = view->clipPlane;
        // Four zero coefficients mean the view has no clip plane.
        if (plane.x != 0 || plane.y != 0 || plane.z != 0 || plane.w != 0)
            jobCtx->boundTests.PushBack(*stack, MakeClipPlaneTest(*stack, plane, jobCtx->invCamera));
        jobCtx->view = view;
        jobCtx->fogDensity = view->fogDensity;
        jobCtx->fogWeightSum = view->fogDensity;
        jobCtx->fogColour = view->fogColour;
        jobCtx->stencilFunc = view->stencilFunc;
        jobCtx->stencilRef = view->stencilRef;
        jobCtx->stencilMask = view->stencilMask;
    }
    jobCtx->gfxAccess = gfxAccess;
    jobCtx->renderCtx = renderCtx;
    jobCtx->gfxEnv = gfxEnv;
    jobCtx->gfx = gfxEnv->gfxEng.Get();
    jobCtx->capFlags = static_cast<std::uint32_t>(jobCtx->gfx->GetCapFlags());
    jobCtx->defaultTexId = gfxAccess->GetWhiteTex();
    return jobCtx;
}

v3d_CEngBoundTest* EngUtil_MakeFrustumTest(v3d_CUtilMemStack& stack, const v3d_CEngViewRec& view,
                                           const v3d_CUtilMat4x4<float>& viewProj) {
    auto* test = new (stack.AllocItems<v3d_CEngUtilBoundTestMap>(1)) v3d_CEngUtilBoundTestMap;
    test->matrix = viewProj;
    test->clipScales = {1, 1, 1};
    // Width and height are scaled separately, so the threshold means the same number of pixels in
    // both directions on a viewport that is not square.
    test->sizeScales = {EngUtil_PixelScale(view.renderCullPix, view.width),
                        EngUtil_PixelScale(view.renderCullPix, view.height), 1};
    return test;
}

void EngUtil_SwitchJobCtx(const v3d_CEngRenderJobCtx& jobCtx) {
    const v3d_CEngViewRec* view = jobCtx.view;
    v3d_CDrvGfxEng* gfx = jobCtx.gfx;
    if (view == nullptr || gfx == nullptr) return;
    gfx->SetViewport(view->viewportMin.x, view->viewportMin.y, view->viewportMax.x, view->viewportMax.y);
    gfx->SetDepthRange(view->viewportMin.z, view->viewportMax.z);
    gfx->SetTransf(v3d_DrvGfxTransf::Projection, 0, view->proj);
    // The driver takes the plane in camera space as the view stores it, unlike the world-space
    // bound test made from it.
    gfx->SetClipPlane(view->clipPlane);
    const auto func = static_cast<v3d_DrvGfxCompare>(jobCtx.stencilFunc);
    constexpr auto keep = v3d_DrvGfxStencilOp::Keep;
    // Stencil values come from the context, not the view. With every operation set to Keep,
    // drawing is tested against the stencil buffer but does not change it.
    gfx->SetStencil(jobCtx.stencilMask, jobCtx.stencilRef, func, func, 0, keep, keep, keep, keep, keep, keep);
    gfx->SetEyeValues(view->eyeValues);
}

v3d_CUtilTranslQuat<float> EngUtil_CameraInverse(const v3d_CUtilTranslQuat<float>& camera) {
    if (camera.q.GetSquaredLength() == 0) return {};
    const v3d_CUtilTranslQuat<float> inverse = camera.GetInverse();
    // A rotation that is tiny but not zero passes the check above, yet inverting it can overflow:
    // dividing by a squared length of 1e-40 exceeds the float range.
    return inverse.IsFinite() ? inverse : v3d_CUtilTranslQuat<float>{};
}

v3d_CEngAccessInt* EngUtil_JobCtxAccess(const v3d_CEngRenderJobCtx& jobCtx) {
    return jobCtx.gfxAccess != nullptr ? jobCtx.gfxAccess->GetAccess() : nullptr;
}
