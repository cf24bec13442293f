#include "mod/engobj/tex_change.h"

#include "comp/state/ser_helpers.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/tex.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/eng/paint/tex_slot.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/pos_base.h"
#include "mod/engobj/actor_refs.h"

namespace {

v3d_CEngModelDef* ModelDefOf(v3d_CEngInst* inst) {
    v3d_CEngModel* model = inst != nullptr ? inst->GetModel() : nullptr;
    v3d_CEngState* state = model != nullptr ? model->GetState() : nullptr;
    return state != nullptr ? state->GetModelDef(model->GetId()) : nullptr;
}

/// The extent of the texture as its definition tells it; zeros without either.
int Extent(v3d_CEngTex* tex, int which) {
    v3d_CEngState* state = tex != nullptr ? tex->GetState() : nullptr;
    v3d_CEngTexDef* def = state != nullptr ? state->GetTexDef(tex->GetId()) : nullptr;
    if (def == nullptr) return 0;
    int extent[3] = {0, 0, 0};
    def->GetExtent(extent[0], extent[1], extent[2]);
    return extent[which];
}

}  // namespace

void v3d_CModEngObjTexChange::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr actor, actorInfo, instName, slotName, slotInfo, tex, texInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(actor, actorInfo, "inst_actor", true, {});
    cfg.Require("inst_name", instName);
    cfg.ExtractStr(slotName, slotInfo, "tex_slot", false, {});
    cfg.ExtractStr(tex, texInfo, "tex", false, {});
    cfg.Finish();
    cfg.Register(m_entry);
    m_inst = v3d_ModEngUtilSelectInstObj(actorInfo, this, v3d_FrmFindActorReq(scope, actorInfo, actor), instName).Get();
    m_slot = m_inst ? FindSlot(slotInfo, slotName) : -1;
    if (!tex.IsEmpty()) Swap(texInfo, tex);
}

int v3d_CModEngObjTexChange::FindSlot(const v3d_CUtilStr& info, const v3d_CUtilStr& name) const {
    v3d_CEngModelDef* def = ModelDefOf(m_inst.Get());
    return def != nullptr ? FrmEngUtil_FindSlot(GetMsgHandler(), info, def, name) : -1;
}

v3d_CEngTex* v3d_CModEngObjTexChange::Tex() const {
    v3d_CEngInst* inst = m_inst.Get();
    return inst != nullptr && m_slot >= 0 ? inst->GetTexAt(m_slot) : nullptr;
}

void v3d_CModEngObjTexChange::Swap(const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    v3d_CEngInst* inst = m_inst.Get();
    v3d_CEngState* state = inst != nullptr ? inst->GetState() : nullptr;
    if (state == nullptr) return;
    const v3d_CUtilPtr<v3d_CEngTex> tex = state->GetTex(info, name);
    if (m_slot >= 0) inst->SetTexAt(m_slot, tex.Get());
}

int v3d_CModEngObjTexChange::intCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "tex_get_width") return Extent(Tex(), 0);
    if (cmd == "tex_get_height") return Extent(Tex(), 1);
    if (cmd == "tex_get_depth") return Extent(Tex(), 2);
    if (cmd == "tex_is_playing") {
        v3d_CEngTex* tex = Tex();
        return tex != nullptr && tex->IsPlaying() ? 1 : 0;
    }
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float v3d_CModEngObjTexChange::floatCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "tex_get_len") {
        v3d_CEngTex* tex = Tex();
        return tex != nullptr ? tex->GetLen() : 0.0F;
    }
    if (cmd == "tex_get_pos") {
        v3d_CEngTex* tex = Tex();
        return tex != nullptr ? tex->GetPos() : 0.0F;
    }
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModEngObjTexChange::strCall(V3D_FRM_SLOT_PARAMS()) {
    if (cmd == "get_tex") {
        v3d_CEngTex* tex = Tex();
        return tex != nullptr ? tex->GetName() : v3d_CUtilStr();
    }
    if (cmd == "get_tex_slot") {
        v3d_CUtilStr name;
        if (m_inst) FrmEngUtil_GetSlotName(name, GetMsgHandler(), info, ModelDefOf(m_inst.Get()), m_slot);
        return name;
    }
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

void v3d_CModEngObjTexChange::call(V3D_FRM_SLOT_PARAMS()) {
    const bool gotoStart = cmd == "tex_goto_start";
    if (gotoStart || cmd == "tex_play") {
        if (v3d_CEngTex* tex = Tex()) gotoStart ? tex->Goto(0.0F) : tex->PlayFrom(0.0F);
        return;
    }
    v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjTexChange::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    const bool seek = cmd == "tex_goto";
    if (seek || cmd == "tex_play_from") {
        if (v3d_CEngTex* tex = Tex()) seek ? tex->Goto(param) : tex->PlayFrom(param);
        return;
    }
    v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModEngObjTexChange::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    if (cmd == "select_tex_slot") {
        m_slot = m_inst ? FindSlot(v3d_FrmGetActorName(sender), param) : -1;
        return;
    }
    if (cmd == "set_tex") return Swap(v3d_FrmGetActorName(sender), param);
    v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEngObjTexChange::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializeBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_InstEye(ctx, info, m_inst);
    v3d_CompSerInt(ctx, info, m_slot);
}
