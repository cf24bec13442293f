/// Render jobs: the one record per instance and job context that a render makes for every instance an
/// enumeration finds, how a job's shader job enlists its passes, and the idle update of the instances
/// that ask for one every frame.
///
/// Jobs live on the job context's temporary allocator for one render. A job is asked for at most once
/// per instance and job context: a refused one (an excluded group, no view) is remembered as null, so
/// the query interface is asked once. Every job made, refused ones as null, joins the frame's job list
/// in creation order. A job without shader job (its instance has no shader instance) enlists nothing.
#pragma once

#include <cstdint>
#include <span>

#include "eng/interf/access_gfx.h"
#include "eng/interf/render_job.h"
#include "util/base/msg.h"

inline constexpr v3d_UtilMsgDef v3d_EngMsgCreateJob{"eng/util/eng_util_renderutil.create_job",
                                                    "Creating render job for instance \"[1]\" defined \"[2]\"."};

/// A new job with the instance's transform relative to the camera and no shader job; null without a
/// view, or when the instance's group shares a bit with the view's exclude mask. With "loginstnames"
/// each job made is logged as information.
v3d_CEngRenderJob* EngUtil_CreateRenderJob(v3d_CEngRenderJobCtx& jobCtx, int instId);

/// The instance's job in this job context, made (with its shader job) on the first request.
v3d_CEngRenderJob* EngUtil_GetRenderJob(v3d_CEngRenderJobCtx& jobCtx, int instId);

/// Lets the job's shader job enlist its passes; with "hide" they are dropped. With immediate set the
/// passes of key group 0 are performed at once, threading the value; the others join the list (when
/// one is given). Answers the value.
v3d_EngPerformValue EngUtil_EnlistJob(v3d_CEngRenderList* list, v3d_CEngRenderJob* job, std::uint32_t method,
                                      std::uint32_t selector, bool immediate, v3d_EngPerformValue value);

/// For each id in order, its job's shader job enlists straight into the list.
void EngUtil_EnlistIds(v3d_CEngRenderList& list, v3d_CEngRenderJobCtx& jobCtx, std::uint32_t method,
                       std::uint32_t selector, std::span<const int> ids);

/// The per-frame update of the instances of kind `UpdateEveryFrame`: inside a frame of the graphics
/// access's allocator, each such instance with a shader instance gets `UpdateIdle` with a cleared job
/// of a job context without view.
void EngUtil_UpdateIdleShaders(v3d_CEngAccessGfxInt* gfxAccess);
