/*
 * Reads one entry of a borrowed configuration actor by selecting it and then asking for its value,
 * with no state kept between calls.
 */
#include "mod/engbase/ext_entry.h"

v3d_CUtilQlmChunkPtr v3d_ModEngBaseExtChunk(v3d_CFrmActor* extConfig, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                                            const v3d_CUtilStr& entry) {
    // The caller only lends the actor, so it is held here until both calls have returned.
    const v3d_CFrmActorHold held(extConfig);
    if (!held || entry.IsEmpty()) return nullptr;
    held->callStr(info, sender, "select_field_req", entry);
    return held->chunkCall(info, sender, "field_access_chunk");
}

float v3d_ModEngBaseExtFloat(v3d_CFrmActor* extConfig, const v3d_CUtilStr& info, v3d_CFrmActor* sender,
                             const v3d_CUtilStr& entry) {
    const v3d_CFrmActorHold held(extConfig);
    // Returning before the selection leaves the actor's currently selected entry untouched.
    if (!held || entry.IsEmpty()) return 0;
    held->callStr(info, sender, "select_field_req", entry);
    return held->floatCall(info, sender, "field_access_float");
}
