/*
 * Makes one engine position while the actor is set up and afterwards hands it out by command;
 * commands without a row here go on to `v3d_CFrmActor`.
 */
#include "game/focus/focus_point.h"

#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/engobj/actor_refs.h"
#include "util/cont/array.h"

namespace focus {

void FocusPoint::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr stateName;
    v3d_CUtilStr stateInfo;
    cfg.ExtractStr(stateName, stateInfo, "state", true, {});
    cfg.Name();
    v3d_CUtilArray<float> transl;
    cfg.ExtractFloatArray(transl, "transl", true);
    // An empty state name leaves `m_state` null; then no position is made even from a valid
    // "transl", and "get_posobj" answers null.
    if (!stateName.IsEmpty())
        m_state = v3d_ModEngObjStateOf(*this, stateInfo, v3d_FrmFindActorReq(scope, stateInfo, stateName));
    cfg.Register(m_entry);
    // The entry is registered ahead of this check, so a point without a position is registered
    // too.
    if (transl.GetCount() != 3) return;
    if (m_state) {
        m_pos = m_state->NewPos(GetName(), {});
        m_pos->SetEnable(true);
        // 0, 0, 0, 1 is the identity quaternion: the position is moved but not turned.
        m_pos->SetTransf({{transl[0], transl[1], transl[2]}, {0, 0, 0, 1}});
    }
    cfg.Finish();
}

v3d_FrmObjPtr FocusPoint::objCall(V3D_FRM_SLOT_PARAMS()) {
    static constexpr v3d_FrmValueRow<FocusPoint, v3d_FrmObjPtr> kRows[] = {
        {"get_posobj", [](FocusPoint& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_pos.Get(); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

void FocusPoint::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    // Taken without effect, so that it is not reported as unknown.
    static constexpr v3d_FrmNameRow kTaken[] = {{"select_pos"}};
    if (v3d_FrmFindCmd(kTaken, cmd) != nullptr) return;
    v3d_CFrmActor::callStr(info, sender, cmd, param);
}

}  // namespace focus
