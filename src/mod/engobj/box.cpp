/*
 * Makes a box in the engine state of a position selected from another actor, then acts as a
 * position actor for whatever position that box holds. Registration comes before the look-up, so
 * the actor is known by name even if no box could be made. The call handlers try their own command
 * table first and leave the remaining commands to the base class.
 */
#include "mod/engobj/box.h"

#include "eng/interf/eng_pos.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/cmd_table.h"
#include "mod/engobj/actor_refs.h"

void v3d_CModEngObjBox::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr actor, actorInfo, posName, ilkStr;
    v3d_CUtilQlmExtract::Vec3f lo{}, hi{};
    int ilkInt = 0;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(actor, actorInfo, "pos_actor", true, {});
    cfg.Require("pos_name", posName);
    lo = cfg.ExtractVec3f("box_min", true, {});
    hi = cfg.ExtractVec3f("box_max", true, {});
    cfg.Get("ilk_int", ilkInt, 0).Get("ilk_str", ilkStr);
    cfg.Finish();
    // Turns the two corners into centre and half extent: x from -1 to 3 gives centre 1 and half 2.
    // A half extent is non-negative only while "box_min" does not exceed "box_max" on that axis.
    const v3d_EngVec3f center{(lo.x + hi.x) * 0.5F, (lo.y + hi.y) * 0.5F, (lo.z + hi.z) * 0.5F};
    const v3d_EngVec3f half{(hi.x - lo.x) * 0.5F, (hi.y - lo.y) * 0.5F, (hi.z - lo.z) * 0.5F};
    cfg.Register(m_entry);

    const v3d_CUtilPtr<v3d_CEngPos> pos =
        v3d_ModEngUtilSelectPosObj(actorInfo, this, v3d_FrmFindActorReq(scope, actorInfo, actor), posName);
    v3d_CEngState* state = pos ? pos->GetState() : nullptr;
    if (state == nullptr) return;
    m_box = state->NewBox(actorInfo, posName);
    m_box->SetPos(pos.Get());
    m_box->SetBounds(center, half);
    m_box->SetIlkInt(ilkInt);
    m_box->SetIlkStr(ilkStr);
}

void v3d_CModEngObjBox::DumpInfo(v3d_FrmLines& lines) {
    DumpPosInfo(lines);
}

int v3d_CModEngObjBox::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjBox;
    // Id 0 is the answer when there is no box.
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"get_boxid", [](Self& self, v3d_FrmCaller) { return self.m_box ? self.m_box->GetId() : 0; }},
    };
    int answer = 0;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::intCall(info, sender, cmd);
}

v3d_FrmObjPtr v3d_CModEngObjBox::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjBox;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_boxobj", [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_box.Get(); }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CModEngUtilPosBase::objCall(info, sender, cmd);
}

void v3d_CModEngObjBox::SetPos(v3d_CFrmActor*, v3d_CEngPos* pos) {
    // The position is kept by the box, not by the actor, so without a box the call has no effect.
    if (m_box) m_box->SetPos(pos);
}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngObjBox::GetPos(v3d_CFrmActor*) {
    return m_box ? m_box->GetPos() : nullptr;
}

void v3d_CModEngObjBox::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializePosBase(ctx, info);
    v3d_CompSerSubAdmin(ctx, info, m_childScope, true);
    m_entry.Serialize(ctx, info);
    EngSer_BoxPtr(ctx, info, m_box);
}
