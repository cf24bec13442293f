/// What shader jobs do with a render job while they enlist and perform its passes: fetch the pose and
/// textures once, collect the lights that reach it, bind textures and paint draw groups, set up camera,
/// fog and transforms, and compute the order value and animation phases they key and animate by.
///
/// Everything here works on records of the render's temporary allocator and draws through the job
/// context's graphics driver; missing objects (no view, no driver, no query interface) make an
/// operation do nothing or answer its neutral value. The "once" operations are guarded by the job's
/// once-flags. Nothing reports.
#pragma once

#include <span>

#include "drv/interf/gfx_draw_rec.h"
#include "drv/interf/gfx_types.h"
#include "eng/interf/render_job.h"
#include "util/base/ptr.h"
#include "util/math/transl_quat.h"
#include "util/math/vec.h"

class v3d_CEngGfxBatchObj;

/// Once: the instance's model pose.
void EngUtil_JobFetchPose(v3d_CEngRenderJob& job);

/// Once: the driver texture of each of the instance's textures at the phase of its texture mode (0
/// without a mode, 0 for a texture without graphics object).
void EngUtil_JobFetchTextures(v3d_CEngRenderJob& job);

/// Once, with a view, a pose and the plain geometry: the lights whose bound meets the job's bound carried
/// into world space (and the view's frustum, unless noFrustum) get their jobs in the same job context;
/// each light's shader job enlists for the lit job, and the entries, sorted, insert their light records
/// (`PerformLight`). The lights found are added to the view's "effect" counter. Answers the value
/// threaded through the lights' enlisting.
v3d_EngPerformValue EngUtil_JobCollectLights(v3d_CEngRenderJob& job, v3d_EngPerformValue value, bool noFrustum);

/// Whether the job's plain geometry, its bound carried into world space, may be seen from the world
/// point: every visibility cell whose bound meets that box adds its test for a viewer at the point, and
/// the box must pass them all. True without cells, and without plain geometry or a query interface.
/// A light uses it so as not to reach through the walls of its cells; it takes the job context's
/// temporary allocator for one walk and gives the space back.
bool EngUtil_JobSeenFrom(v3d_CEngRenderJob& job, const v3d_CUtilVec3<float>& point);

/// Binds sampler i's texture for the variant to stage i: the binding's choice, else the job context's
/// default texture.
void EngUtil_JobBindTextures(const v3d_CEngRenderJobCtx& jobCtx, int variant,
                             std::span<const v3d_CDrvGfxTexBinding> bindings);

/// For each draw group i below count: binds the textures of variant i and paints record i (null when
/// records has fewer) with the id of batch i (0 when batches has fewer or the entry is null).
void EngUtil_JobBindTexturesAll(const v3d_CEngRenderJobCtx& jobCtx, int count,
                                std::span<const v3d_CDrvGfxDrawRec> records,
                                std::span<const v3d_CUtilPtr<v3d_CEngGfxBatchObj>> batches,
                                std::span<const v3d_CDrvGfxTexBinding> bindings);

/// The camera position in the frame of the instance last set up (`EngUtil_JobSetupCamera`), with 1 as
/// fourth value: a process-wide value that shader programs read.
v3d_CUtilVec4<float>& EngUtil_JobCameraPos();

/// Stores the camera position in the instance's frame and sets the world-view transform from the job's
/// transform relative to the camera.
void EngUtil_JobSetupCamera(v3d_CEngRenderJob& job);

/// The job context's fog (black, or its colour) when enabled and its density is above 0; else none.
void EngUtil_JobSetFog(const v3d_CEngRenderJobCtx& jobCtx, bool enabled, bool black);

void EngUtil_JobSetTransform(const v3d_CEngRenderJobCtx& jobCtx, v3d_DrvGfxTransf kind, int index,
                             const v3d_CUtilTranslQuat<float>& transform);

/// What passes are ordered by within their key group: the squared distance to the eye under a
/// perspective projection, else the depth along the view axis. 0 without a view.
float EngUtil_JobOrderValue(const v3d_CEngRenderJob& job);

/// The phase of the instance's animation mode at modeIndex; for a negative index, def when speed is 0,
/// else (hash(instance id) x 2^-31 + speed x local time) wrapped into [0, 1), so that instances without
/// a mode animate out of step.
float EngUtil_InstModePhase(const v3d_CEngRenderJob& job, int modeIndex, float speed, float def);
