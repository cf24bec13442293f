/// Reading a standard model resource: one Quilm stream, binary or text, whose "data" chunk holds a
/// "model_array" of model objects (docs/model_format.md). Each object becomes one
/// `v3d_CEngModelStdModelData`, entered into the map under its "name".
///
/// Every array is checked where it is read: counts against the vertex, index, packet, family and
/// frame counts they belong to, indices against the vertices they address, 16-bit values against
/// 0..65535, and products of counts against overflow. The first broken rule throws
/// "eng/model/std/eng_model_std.format" with its label as argument 2 ("variant.vertex_count", ...); the
/// objects read before the broken one stay in the map, the broken one is dropped. A wrong or missing
/// "format" and an object name given twice (the later object is kept) are reported to the handler
/// instead, and reading goes on. Values of the wrong Quilm kind are the reader's own reports.
///
/// Coincidence classes outside 0..65535 are dropped as a whole: the variant then has none, which the
/// shadow volumes report and build without shrinking.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "eng/model/model_data.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/quilm/seq.h"

/// The format tag of a standard model resource.
inline constexpr const char* v3d_EngModelStdFormat = "vorak3d_std_model_runtime_3x2x1";

using v3d_EngModelStdDataMap =
    std::map<v3d_CUtilStr, v3d_CUtilPtr<v3d_CEngModelStdModelData>, std::less<>,
             v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, v3d_CUtilPtr<v3d_CEngModelStdModelData>>>>;

/// Where the stream comes from: info (the caller's location) is argument 0 and the resource name
/// argument 1 of every message.
struct v3d_CEngModelStdSource {
    v3d_CUtilMsgHandler* handler = nullptr;
    v3d_CUtilStr info;
    v3d_CUtilStr resName;
};

/// Reads the reader's root chunk into models (which the caller has emptied).
void v3d_EngModelStdReadResource(v3d_CUtilQlmSeqRead& reader, const v3d_CEngModelStdSource& source,
                                 v3d_EngModelStdDataMap& models);
