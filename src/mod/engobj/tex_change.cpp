/*
 * Swaps and plays the texture in one slot of a model instance. InitActor finds the instance and
 * the slot and may put in a first texture; afterwards commands work on the pair m_inst and m_slot.
 * Tex reads the current texture through that pair and Swap replaces it, while a slot of -1 means
 * that none is selected. Each command method tries its own table first and hands unknown commands
 * to the base class.
 */
#include "mod/engobj/tex_change.h"

#include "comp/state/ser_helpers.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/tex.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/paint/tex_slot.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engbase/pos_base.h"
#include "mod/engobj/actor_refs.h"

namespace {

// Goes from the instance over its model to the model's state, which finds the definition by the
// model's id. Each step may be null and then makes the answer null.
v3d_CEngModelDef* ModelDefOf(v3d_CEngInst* inst) {
    v3d_CEngModel* model = inst != nullptr ? inst->GetModel() : nullptr;
    v3d_CEngState* state = model != nullptr ? model->GetState() : nullptr;
    return state != nullptr ? state->GetModelDef(model->GetId()) : nullptr;
}

/// The extent of the texture as its definition tells it; zeros without either.
int Extent(v3d_CEngTex* tex, int which) {
    // The definition comes from the texture's own state. The argument which must be 0 (width), 1
    // (height) or 2 (depth), as it indexes the array directly.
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
    // The next three steps depend on each other: FindSlot needs the instance to reach the model
    // definition, and Swap needs the slot to know where the texture goes.
    m_inst = v3d_ModEngUtilSelectInstObj(actorInfo, this, v3d_FrmFindActorReq(scope, actorInfo, actor), instName).Get();
    m_slot = m_inst ? FindSlot(slotInfo, slotName) : -1;
    // Without a "tex" key the instance keeps the texture it already has in the slot.
    if (!tex.IsEmpty()) Swap(texInfo, tex);
}

// Slot names belong to the model definition, so without one the answer is -1. Callers store the
// result unchecked, since Tex and Swap both treat a negative slot as none.
int v3d_CModEngObjTexChange::FindSlot(const v3d_CUtilStr& info, const v3d_CUtilStr& name) const {
    v3d_CEngModelDef* def = ModelDefOf(m_inst.Get());
    return def != nullptr ? FrmEngUtil_FindSlot(GetMsgHandler(), info, def, name) : -1;
}

// The texture is read from the instance on each call and not cached, so a change made to the slot
// elsewhere is seen by the next command. The pointer is not counted; use it at once and don't
// store it.
v3d_CEngTex* v3d_CModEngObjTexChange::Tex() const {
    v3d_CEngInst* inst = m_inst.Get();
    return inst != nullptr && m_slot >= 0 ? inst->GetTexAt(m_slot) : nullptr;
}

void v3d_CModEngObjTexChange::Swap(const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    v3d_CEngInst* inst = m_inst.Get();
    v3d_CEngState* state = inst != nullptr ? inst->GetState() : nullptr;
    if (state == nullptr) return;
    // The texture is requested even when no slot is selected, and only the assignment is skipped
    // then. A null answer is passed on to the slot, and the counted local holds the texture until
    // SetTexAt has returned.
    const v3d_CUtilPtr<v3d_CEngTex> tex = state->GetTex(info, name);
    if (m_slot >= 0) inst->SetTexAt(m_slot, tex.Get());
}

int v3d_CModEngObjTexChange::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjTexChange;
    // The tables stand inside the methods because lambdas written there may use the non-public
    // members of the class, which functions in the unnamed namespace could not.
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"tex_get_width", [](Self& self, v3d_FrmCaller) { return Extent(self.Tex(), 0); }},
        {"tex_get_height", [](Self& self, v3d_FrmCaller) { return Extent(self.Tex(), 1); }},
        {"tex_get_depth", [](Self& self, v3d_FrmCaller) { return Extent(self.Tex(), 2); }},
        {"tex_is_playing",
         [](Self& self, v3d_FrmCaller) {
             v3d_CEngTex* tex = self.Tex();
             return tex != nullptr && tex->IsPlaying() ? 1 : 0;
         }},
    };
    int answer = 0;
    // A true result means that a row matched, even if its answer is 0, as for a missing texture;
    // only an unmatched command goes on to the base class.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

float v3d_CModEngObjTexChange::floatCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjTexChange;
    static constexpr v3d_FrmValueRow<Self, float> kRows[] = {
        {"tex_get_len",
         [](Self& self, v3d_FrmCaller) {
             v3d_CEngTex* tex = self.Tex();
             return tex != nullptr ? tex->GetLen() : 0.0F;
         }},
        {"tex_get_pos",
         [](Self& self, v3d_FrmCaller) {
             v3d_CEngTex* tex = self.Tex();
             return tex != nullptr ? tex->GetPos() : 0.0F;
         }},
    };
    float answer = 0.0F;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::floatCall(info, sender, cmd);
}

v3d_CUtilStr v3d_CModEngObjTexChange::strCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjTexChange;
    static constexpr v3d_FrmValueRow<Self, v3d_CUtilStr> kRows[] = {
        {"get_tex",
         [](Self& self, v3d_FrmCaller) {
             v3d_CEngTex* tex = self.Tex();
             return tex != nullptr ? tex->GetName() : v3d_CUtilStr();
         }},
        {"get_tex_slot",
         [](Self& self, v3d_FrmCaller caller) {
             v3d_CUtilStr name;
             // Without an instance there is no definition to search, and the name stays empty.
             if (self.m_inst)
                 FrmEngUtil_GetSlotName(name, self.GetMsgHandler(), caller.info, ModelDefOf(self.m_inst.Get()),
                                        self.m_slot);
             return name;
         }},
    };
    v3d_CUtilStr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::strCall(info, sender, cmd);
}

void v3d_CModEngObjTexChange::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjTexChange;
    // Both commands address the texture now in the slot, so after "set_tex" they act on the new
    // one; with no texture they do nothing.
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"tex_goto_start",
         [](Self& self, v3d_FrmCaller) {
             if (v3d_CEngTex* tex = self.Tex()) tex->Goto(0.0F);
         }},
        {"tex_play",
         [](Self& self, v3d_FrmCaller) {
             if (v3d_CEngTex* tex = self.Tex()) tex->PlayFrom(0.0F);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CFrmActor::call(info, sender, cmd);
}

void v3d_CModEngObjTexChange::callFloat(V3D_FRM_SLOT_PARAMS(, float param)) {
    using Self = v3d_CModEngObjTexChange;
    // These take the position as given; "tex_play_from" with 0 does the same as "tex_play".
    static constexpr v3d_FrmCmdRow<Self, float> kRows[] = {
        {"tex_goto",
         [](Self& self, v3d_FrmCaller, float at) {
             if (v3d_CEngTex* tex = self.Tex()) tex->Goto(at);
         }},
        {"tex_play_from",
         [](Self& self, v3d_FrmCaller, float at) {
             if (v3d_CEngTex* tex = self.Tex()) tex->PlayFrom(at);
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callFloat(info, sender, cmd, param);
}

void v3d_CModEngObjTexChange::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngObjTexChange;
    using Text = const v3d_CUtilStr&;
    static constexpr v3d_FrmCmdRow<Self, Text> kRows[] = {
        {"select_tex_slot",
         [](Self& self, v3d_FrmCaller caller, Text slot) {
             // The old slot is not kept when the lookup fails: the result replaces it, and a
             // negative one turns later texture commands into no-ops until another slot is
             // selected. To change a texture elsewhere, send this before "set_tex".
             self.m_slot = self.m_inst ? self.FindSlot(v3d_FrmGetActorName(caller.sender), slot) : -1;
         }},
        {"set_tex",
         [](Self& self, v3d_FrmCaller caller, Text tex) { self.Swap(v3d_FrmGetActorName(caller.sender), tex); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

// The slot is saved as its index, not its name, so loading does not search the model definition
// again. The order of the elements is the saved layout and must stay the same.
void v3d_CModEngObjTexChange::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    const v3d_CUtilStr info = GetName();
    SerializeBase(ctx, info);
    m_entry.Serialize(ctx, info);
    EngSer_InstEye(ctx, info, m_inst);
    v3d_CompSerInt(ctx, info, m_slot);
}
