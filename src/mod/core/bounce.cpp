/*
 * Reads and checks the bounce's name before the registration that makes it reachable, and stores
 * that registration after the base state.
 */
#include "mod/core/bounce.h"

#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"

void v3d_CModCoreBounce::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
}

void v3d_CModCoreBounce::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_entry);
}
