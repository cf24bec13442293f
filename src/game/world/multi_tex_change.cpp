/*
 * Swaps textures on engine instances once, during set-up. Each entry leads from an actor to its
 * instance, then to the model definition, a slot index and the new texture; a missing actor,
 * instance or state ends that entry only, and the loop goes on with the next.
 */
#include "game/world/multi_tex_change.h"

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "eng/interf/tex.h"
#include "frm/actor/config.h"
#include "frm/eng/paint/tex_slot.h"
#include "mod/engbase/pos_base.h"

namespace world {

namespace {

// The definition is looked up in the model's own state by the model's id. An instance without a
// model, or a model without a state, gives null.
v3d_CEngModelDef* ModelDefOf(v3d_CEngInst& inst) {
    v3d_CEngModel* model = inst.GetModel();
    v3d_CEngState* state = model != nullptr ? model->GetState() : nullptr;
    return state != nullptr ? state->GetModelDef(model->GetId()) : nullptr;
}

}  // namespace

void MultiTexChange::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilQlmChunkArray entries;
    cfg.ExtractChunkArray(entries, "entries", true);
    v3d_CUtilQlmExtract each;
    for (const v3d_CUtilQlmChunkPtr& entry : entries) {
        each.Assign(cfg.GetMsgHandler(), entry);
        v3d_CUtilStr actorName, actorInfo, instName, instInfo, slotName, slotInfo, texName, texInfo;
        each.ExtractStr(actorName, actorInfo, "actor", true, {});
        each.ExtractStr(instName, instInfo, "inst", true, {});
        each.ExtractStr(slotName, slotInfo, "tex", true, {});
        each.ExtractStr(texName, texInfo, "new_tex", true, {});
        v3d_CFrmActor* owner = scope != nullptr ? scope->FindActor(actorName) : nullptr;
        if (owner == nullptr) continue;
        const v3d_CUtilPtr<v3d_CEngInst> inst = v3d_ModEngUtilSelectInstObj(instInfo, this, owner, instName);
        if (!inst) continue;
        v3d_CEngModelDef* modelDef = ModelDefOf(*inst);
        // Without a model definition the slot look-up is not called, so nothing is reported here
        // and -1 stands for "no slot". The test before SetTexAt then keeps a negative index away
        // from the instance.
        const int slot = modelDef != nullptr ? FrmEngUtil_FindSlot(GetMsgHandler(), slotInfo, modelDef, slotName) : -1;
        v3d_CEngState* state = inst->GetState();
        if (state == nullptr) continue;
        const v3d_CUtilPtr<v3d_CEngTex> tex = state->GetTex(GetName(), texName);
        if (slot >= 0) inst->SetTexAt(slot, tex.Get());
    }
    cfg.Finish();
}

}  // namespace world
