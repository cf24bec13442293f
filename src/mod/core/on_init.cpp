#include "mod/core/on_init.h"

#include "frm/actor/config.h"
#include "mod/core/target.h"

void v3d_CModCoreOnInit::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr target, targetInfo, cmd;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.ExtractStr(target, targetInfo, "target", true, {});
    cfg.Require("cmd", cmd).Finish();
    v3d_ModCoreSendCall(v3d_FrmFindActorReq(scope, targetInfo, target), targetInfo, this, cmd);
    SetActorState(v3d_FrmActorState::Destroy);
}

void v3d_CModCoreOnInit::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
}
