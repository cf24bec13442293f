/*
 * Resolves the engine state, the response registry and the sender at set-up, so that a dispatch
 * needs only two integers to find a position and notify its responders. The state and the registry
 * are held, while the sender is only watched. Commands outside the table go to the base class.
 */
#include "mod/engobj/pos_id_disp.h"

#include "comp/state/ser_helpers.h"
#include "eng/interf/eng_pos.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engobj/actor_refs.h"

void v3d_CModEngObjPosIdDisp::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr state, stateInfo, sender, senderInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(state, stateInfo, "state", true, {});
    cfg.Require("target_kind", m_kind).Require("target_cmd", m_cmd);
    cfg.ExtractStr(sender, senderInfo, "sender", true, {});
    cfg.Finish();
    v3d_CFrmActor* stateActor = v3d_FrmFindActorReq(scope, stateInfo, state);
    // The state and the registry are asked of the same actor, so that the positions found here are
    // the ones its registry deals with.
    m_state = v3d_ModEngObjStateOf(*this, stateInfo, stateActor);
    m_resp = FrmActorUtil_CallObj<v3d_CModEngUtilResp>(GetMsgHandler(), stateInfo, stateActor, this, "get_respobj");
    m_sender = v3d_FrmFindActorReq(scope, senderInfo, sender);
    cfg.Register(m_entry);
}

void v3d_CModEngObjPosIdDisp::callIntInt(V3D_FRM_SLOT_PARAMS(, int param1, int param2)) {
    using Self = v3d_CModEngObjPosIdDisp;
    static constexpr v3d_FrmCmdRow<Self, int, int> kRows[] = {
        {"dispatch",
         [](Self& self, v3d_FrmCaller, int posId, int incarn) {
             if (!self.m_state || !self.m_resp) return;
             // Notify runs commands of other actors, which may release this one. The hold keeps
             // the kind and command strings alive, and the local counted pointers keep the
             // position and registry.
             const v3d_CFrmActorHold selfHold(&self);
             // If id 7 now belongs to incarnation 3, a late dispatch of (7, 2) finds nothing
             // instead of reaching the new position.
             const v3d_CUtilPtr<v3d_CEngPos> pos = self.m_state->FindPosIncarn(posId, incarn);
             const v3d_CUtilPtr<v3d_CModEngUtilResp> resp = self.m_resp;
             resp->Notify(pos.Get(), self.m_kind, self.GetName(), self.m_sender.Get(), self.m_cmd);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param1, param2))
        v3d_CFrmActor::callIntInt(info, sender, cmd, param1, param2);
}

void v3d_CModEngObjPosIdDisp::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializeBase(ctx, info);
    m_entry.Serialize(ctx, info);
    v3d_CompSer(ctx, info, m_kind, m_cmd);
    EngSer_State(ctx, info, m_state);
    v3d_CompSerRespObj(ctx, info, m_resp);
    v3d_FrmSerActorEye(ctx, info, m_sender);
}
