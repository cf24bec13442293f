/// The render list: how shader jobs add their passes under sort keys, how the list is sorted, and how
/// its entries are performed with the running value threaded through.
///
/// Lists and entries live on the temporary allocator of the render (the job context's), inside the
/// frame the render runs in. A key group above 0xFFFF or a user id outside 0 to 0xFFFF comes from a
/// shader's data: it is reported to the query interface's message handler (thrown without one) and
/// the pass is skipped; a negative key group adds nothing, silently.
#pragma once

#include <cstdint>
#include <span>

#include "eng/interf/render_job.h"
#include "eng/interf/shader.h"
#include "util/base/msg.h"

// Both checks of a keyed pass report under the key "xxxx"; the texts tell them apart.
inline constexpr v3d_UtilMsgDef v3d_EngMsgInvalidKeyGroup{"xxxx", "[0:]Invalid key group. "};
inline constexpr v3d_UtilMsgDef v3d_EngMsgInvalidUserId{"xxxx", "[0:]Invalid user ID. "};

/// Appends {key, job, shaderJob} under the key of (key group, order value, user id); an odd key group
/// negates the order value first, so that its passes draw far to near.
void EngUtil_AddKeyedPass(v3d_CEngRenderList& list, v3d_CEngRenderJob* job, v3d_CEngShaderJob* shaderJob, int keyGroup,
                          float order, int userId);

/// Ascending by key, as unsigned numbers, with the engine's heap sort (equal keys end where it puts
/// them: the order is not stable).
void EngUtil_SortList(v3d_CEngRenderList& list);

/// Performs each entry in order; an entry without shader job leaves the value as it is.
v3d_EngPerformValue EngUtil_PerformList(std::span<const v3d_CEngRenderPass> entries, v3d_EngPerformValue value);

v3d_EngPerformValue EngUtil_SortAndPerformList(v3d_CEngRenderList& list, v3d_EngPerformValue value);

/// Performs the entry with params appended to its job's parameter arrays, then cuts them back.
v3d_EngPerformValue EngUtil_PerformWithParams(const v3d_CEngRenderPass& entry, const v3d_CEngRenderJobParams& params,
                                              v3d_EngPerformValue value);
v3d_EngPerformValue EngUtil_PerformAllWithParams(std::span<const v3d_CEngRenderPass> entries,
                                                 const v3d_CEngRenderJobParams& params, v3d_EngPerformValue value);
