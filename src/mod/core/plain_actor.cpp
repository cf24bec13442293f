#include "mod/core/plain_actor.h"

void v3d_CModCoreActor::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
}
