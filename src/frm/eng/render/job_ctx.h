/// The job context of one render context in one render: building it from a view and switching the
/// graphics driver to it.
///
/// A job context lives on the temporary allocator of its graphics access (inside the frame the caller
/// has open) and borrows everything it points to. Without a view (idle updates) it holds the allocator,
/// the clocks and the graphics objects only. Building fails quietly (null) without a query interface, a
/// graphics environment or a driver.
#pragma once

#include "eng/interf/access_gfx.h"
#include "eng/interf/access_int.h"
#include "eng/interf/bound_test.h"
#include "eng/interf/render_ctx.h"
#include "eng/interf/render_job.h"
#include "eng/interf/render_view.h"

/// A cleared job context with the allocator, both clocks, the graphics objects, the driver's
/// capabilities and the default texture; with a view also the camera, its inverse, the view-projection
/// matrix, the bound tests (the view's frustum test or one made from the matrix, then the clip plane
/// carried into world space), fog and stencil. frame and renderCtx may be null.
v3d_CEngRenderJobCtx* EngUtil_CreateJobCtx(v3d_CEngAccessGfxInt* gfxAccess, v3d_CEngRenderFrame* frame,
                                           v3d_CEngRenderCtx* renderCtx, const v3d_CEngViewRec* view);

/// The frustum test of a view on the allocator: the view-projection matrix at clip scales (1, 1, 1),
/// with "render_cull_pix" over the viewport's width and height as size scales (0 before the size is
/// known, so that nothing is culled for being small).
v3d_CEngBoundTest* EngUtil_MakeFrustumTest(v3d_CUtilMemStack& stack, const v3d_CEngViewRec& view,
                                           const v3d_CUtilMat4x4<float>& viewProj);

/// Sets viewport, depth range, projection, clip plane, stencil and eye values of the job context's view;
/// nothing without a view or a driver.
void EngUtil_SwitchJobCtx(const v3d_CEngRenderJobCtx& jobCtx);

/// The camera's inverse (world to camera space); all zero when its rotation cannot be inverted.
v3d_CUtilTranslQuat<float> EngUtil_CameraInverse(const v3d_CUtilTranslQuat<float>& camera);

/// The query interface of the job context's graphics access; null when there is none.
v3d_CEngAccessInt* EngUtil_JobCtxAccess(const v3d_CEngRenderJobCtx& jobCtx);
