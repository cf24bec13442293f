/// Reading the standard position generators' files: one Quilm stream each, binary or text, with the
/// wrapper "format" then "data" (docs/posgen_formats.md). Each object of the data chunk becomes one
/// record (posgen_data.h), entered into the map under its "name".
///
/// A wrong or missing "format" and an object name given twice (the later object is kept) are reported
/// to the handler, and reading goes on. A skeleton whose parent or rest-transform count differs from
/// its bone count is reported and kept. Any other broken rule of a bone-animation or path file throws
/// "eng/posgen/std/eng_posgen_std.format" with its label as argument 2 ("anim.track.bone", ...); the
/// objects read before the broken one stay in the map. Values of the wrong Quilm kind are the reader's
/// own reports.
#pragma once

#include <functional>
#include <map>
#include <utility>

#include "eng/posgen/posgen_data.h"
#include "util/base/msg_handler.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/mem/hooks.h"
#include "util/quilm/seq.h"

inline constexpr const char* v3d_EngPosGenStdSkelFormat = "vorak3d_std_bone_skel_runtime_3x0";
inline constexpr const char* v3d_EngPosGenStdBoneAnimFormat = "vorak3d_std_bone_anim_runtime_2x1x2";
inline constexpr const char* v3d_EngPosGenStdPathFormat = "vorak3d_std_path_3x0";

/// The largest bone count and slot index a file may give: the output of a generation is sized by
/// the one, the slots address a position's modes and switches.
inline constexpr int v3d_EngPosGenStdMaxIndex = 0xFFFF;

using v3d_EngPosGenStdDataMap =
    std::map<v3d_CUtilStr, v3d_CUtilPtr<v3d_CEngPosGenStdData>, std::less<>,
             v3d_CUtilMemAllocator<std::pair<const v3d_CUtilStr, v3d_CUtilPtr<v3d_CEngPosGenStdData>>>>;

/// Where the stream comes from: info (the caller's location) is argument 0 and the resource name
/// argument 1 of every message.
struct v3d_CEngPosGenStdSource {
    v3d_CUtilMsgHandler* handler = nullptr;
    v3d_CUtilStr info;
    v3d_CUtilStr resName;
};

/// One of the readers below; each reads the reader's root chunk into objects (which the caller has
/// emptied).
using v3d_EngPosGenStdReadFn = void (*)(v3d_CUtilQlmSeqRead& reader, const v3d_CEngPosGenStdSource& source,
                                        v3d_EngPosGenStdDataMap& objects);

void v3d_EngPosGenStdReadSkel(v3d_CUtilQlmSeqRead& reader, const v3d_CEngPosGenStdSource& source,
                              v3d_EngPosGenStdDataMap& objects);
void v3d_EngPosGenStdReadBoneAnim(v3d_CUtilQlmSeqRead& reader, const v3d_CEngPosGenStdSource& source,
                                  v3d_EngPosGenStdDataMap& objects);
void v3d_EngPosGenStdReadPath(v3d_CUtilQlmSeqRead& reader, const v3d_CEngPosGenStdSource& source,
                              v3d_EngPosGenStdDataMap& objects);
