#include "mod/core/param_to_cmd.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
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
    using Self = v3d_CModCoreParamToCmd;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"convert",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& sent) {
             if (!sent.IsEmpty()) v3d_ModCoreSendCall(self.m_target.Get(), self.GetName(), &self, sent);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModCoreParamToCmd::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_target);
}
