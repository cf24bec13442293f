/// Reading the game skeleton's two files, each a Quilm stream (binary or text) with the wrapper
/// "format" then "data" (docs/posgen_formats.md, "Game skeleton and rig"): the skeleton in the
/// engine's standard skeleton format, then the rig ("zantor_bone_rig_runtime_1x0") over it.
///
/// Nothing here throws for bad data: every broken definition is reported to the handler with the
/// caller's info text as argument 0 and dropped, and the rest of the file is still read. A skeleton
/// whose parent or rest-transform count differs from its bone count is reported and padded with roots
/// and identities.
#pragma once

#include "game/anim/alt_bone_skel_data.h"
#include "util/base/msg_handler.h"
#include "util/base/str.h"
#include "util/quilm/seq.h"

inline constexpr const char* zt_AltBoneSkelFormat = "vorak3d_std_bone_skel_runtime_3x0";
inline constexpr const char* zt_AltBoneRigFormat = "zantor_bone_rig_runtime_1x0";

/// Where the files come from, for the messages: info is argument 0, skelFile argument 1.
struct zt_CAltBoneSkelSource {
    /// Borrowed from the caller for the length of the read.
    v3d_CUtilMsgHandler* handler = nullptr;
    v3d_CUtilStr info;
    v3d_CUtilStr skelFile;
};

/// The skeleton of the file, null when it holds none.
v3d_CUtilPtr<zt_CAlteredBoneSkelData> zt_AltBoneSkelReadSkeleton(v3d_CUtilQlmSeqRead& reader,
                                                                 const zt_CAltBoneSkelSource& source);
/// Adds the rig's chains, meshes and shapes to the skeleton, whose bones they name.
void zt_AltBoneSkelReadRig(v3d_CUtilQlmSeqRead& reader, const zt_CAltBoneSkelSource& source,
                           zt_CAlteredBoneSkelData& skel);
