/// The extra passes: render-list entries that the game's own render extensions (trails, the full-screen
/// shadow quad, the interface quads) add during a frame, outside any enumeration. The next render of a
/// view port (a render at recursion level 0) draws them with its own list, in key order, and empties
/// the list, so each is drawn once.
///
/// The list is process-wide and lives here alone; entries are copied by value, and the jobs and shader
/// jobs they point to are their adders' and must live until the next render has drawn them. Such jobs
/// usually have no job context: they are drawn in whatever state the list reached. Main thread only.
#pragma once

#include "eng/interf/render_job.h"
#include "util/cont/array.h"

/// The entries waiting for the next render.
v3d_CUtilArray<v3d_CEngRenderPass>& EngUtil_ExtraPasses();
