/// What a render draws over its scene for inspection: wire outlines of meshes, bounds and collision
/// geometry, and the pooled textures of the render laid out along the top of the screen.
///
/// Outlines are asked for by the view's debug flags ("meshwire", "boundwire", "collwire", with
/// "wiredepthtest" and "fillwire") or per instance by its property bits (mesh 0x1, bound 0x2, collision
/// 0x4). Collision outlines come in four classes by the instance's ilk bits (0x1; 0x2 without 0x8; 0x2
/// with 0x8; neither 0x1 nor 0x2), each in its own colour. Every kind is drawn in one pass over the
/// frame's jobs in creation order, switching job contexts as the list does; jobs without job context
/// get none. Geometry is queried on the render's temporary allocator as the passes query it. Nothing
/// reports; missing pieces draw nothing.
#pragma once

#include "drv/interf/gfx_eng.h"
#include "eng/interf/render_ctx.h"
#include "eng/interf/render_job.h"
#include "eng/interf/render_view.h"

/// Instance property bits that ask for outlines of that instance.
enum class v3d_EngOutlineFlag : int { Mesh = 0x1, Bound = 0x2, Collision = 0x4 };

/// The outlines of the frame's jobs that the view's flags or the instances ask for.
void EngUtil_PaintDebugOutlines(v3d_CEngRenderFrame& frame, const v3d_CEngViewRec& view);

/// Each pooled texture of the frame with an id, as a white rectangle from the top left of the screen
/// onwards to the right, its size the texture's relative to the screen's times twice the scales.
void EngUtil_PaintTexInspection(v3d_CDrvGfxEng& gfx, v3d_CUtilMemStack& stack, const v3d_CEngRenderFrame& frame,
                                float scaleX, float scaleY, const char* name);
