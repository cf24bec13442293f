/// The position-id dispatcher ("mod_engobj.posiddisp"): turns an engine position id and incarnation
/// into a command for the responders registered for that position.
///
///     type "mod_engobj.posiddisp"
///     param { name "disp" state "state_world" target_kind "door" target_cmd "open" sender "player" }
///
/// `callIntInt` "dispatch" (id, incarnation) finds the position in the state (a free id or another
/// incarnation finds nothing) and has the state actor's response registry send the target command to
/// every responder of the position that knows the target kind. Without state or registry, for a
/// position not found or an empty kind or command, nothing is sent. Main thread only.
#pragma once

#include "eng/interf/eng_state.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "mod/engbase/resp_registry.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"

class v3d_CModEngObjPosIdDisp final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void callIntInt(V3D_FRM_SLOT_PARAMS(, int param1, int param2)) override;
    /// The base state, the registration, kind and command, the state, the registry and the sender.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_kind;
    v3d_CUtilStr m_cmd;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> m_resp;
    v3d_CUtilEye<v3d_CFrmActor> m_sender;
};
