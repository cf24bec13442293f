#include "mod/core/param_to_cmd.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "mod/core/target.h"

void v3d_CModCoreParamToCmd::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr target, targetInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().ExtractStr(target, targetInfo, "target", true, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_target = v3d_FrmFindActorReq(scope, targetInfo, target);
}

void v3d_CModCoreParamToCmd::DumpInfo(v3d_FrmLines& lines) {
    lines.PushBack(v3d_CUtilStr("Target='") + v3d_FrmGetActorName(m_target.Get()) + "'.");
}

void v3d_CModCoreParamToCmd::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    if (cmd == "convert") {
        if (!param.IsEmpty()) v3d_ModCoreSendCall(m_target.Get(), GetName(), this, param);
        return;
    }
    v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModCoreParamToCmd::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_target);
}
