/// Reading a named entry of an external configuration actor ("extconfig_actor"): the entry is
/// selected with `callStr` "select_field_req", then its value is asked for with the value call of its
/// kind.
///
/// The actor is borrowed and held for the length of the call; a null actor or an empty entry name
/// gives the empty result (a null chunk, 0) without a call. What the actor reports about a missing
/// entry goes through its own handler.
#pragma once

#include "frm/actor/actor.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

/// The chunk of the entry, or null.
v3d_CUtilQlmChunkPtr v3d_ModEngBaseExtChunk(v3d_CFrmActor* extConfig, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                            const v3d_CUtilStr& entry);
/// The float of the entry, or 0.
float v3d_ModEngBaseExtFloat(v3d_CFrmActor* extConfig, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                             const v3d_CUtilStr& entry);
