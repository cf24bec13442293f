/*
 * Fills one counted slot per actor, m_pos or m_inst, at set-up or through the setter, and the
 * getters and Serialize work on that same slot. The set-up methods share one order: read the keys
 * and finish the configuration, register the entry, and only then look up other actors and touch
 * engine objects. A slot can therefore still be empty on a registered actor, and code that uses it
 * has to allow for null.
 */
#include "mod/engobj/pos_actors.h"

#include "eng/interf/eng_res.h"
#include "eng/interf/eng_state.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "frm/eng/ser/eng_ser.h"
#include "mod/engobj/actor_refs.h"

namespace {

/// What "createpos" and "createinst" read.
struct CreateConfig {
    v3d_CUtilStr state, stateInfo, transfActor, transfInfo, posGen, posGenInfo, model, modelInfo;
    bool enable = true;

    // Both creators read the same keys through this method, so a key added here is accepted by
    // both.
    void Read(v3d_CFrmConfig& cfg) {
        cfg.Name();
        cfg.ExtractStr(state, stateInfo, "state", true, {});
        cfg.ExtractStr(transfActor, transfInfo, "transf_actor", false, {});
        cfg.Get("enable", enable, true);
        cfg.ExtractStr(posGen, posGenInfo, "posgen", false, {});
        cfg.ExtractStr(model, modelInfo, "model", false, {});
        cfg.Finish();
    }

    /// The total transformation of the transformation actor, or the identity.
    v3d_EngTranslQuatf Transf(v3d_CFrmActor& self, const v3d_CFrmAdmin* scope) const {
        // No translation and the quaternion (0, 0, 0, 1), w last, which is no rotation. It is
        // returned only when the look-up finds no actor; an actor that is found replaces it with
        // whatever its call returns.
        v3d_EngTranslQuatf t{{0, 0, 0}, {0, 0, 0, 1}};
        if (v3d_CFrmActor* actor = v3d_FrmFindActorReq(scope, transfInfo, transfActor)) {
            // The call runs another actor's code, which could release that actor; the hold keeps
            // it alive until the result is back.
            const v3d_CFrmActorHold hold(actor);
            t = actor->translquatfCall(self.GetName(), &self, "get_totaltransf");
        }
        return t;
    }
};

// The state both holders write: the position base, the admin entry, then the held object by serPtr.
template <class T>
void SerializeHolder(v3d_CModEngUtilPosBase& self, v3d_CFrmAdminEntry& entry, v3d_CCompSerCtx& ctx,
                     void (*serPtr)(v3d_CCompSerCtx&, const v3d_CUtilStr&, v3d_CUtilPtr<T>&), v3d_CUtilPtr<T>& held) {
    // Reading and writing run the same three steps, so their order is the stored layout: moving
    // one makes data written earlier unreadable.
    const v3d_CUtilStr info = self.GetName();
    self.SerializePosBase(ctx, info);
    entry.Serialize(ctx, info);
    serPtr(ctx, info, held);
}

}  // namespace

// The assignment counts the new position and lets go of the old one, which ends here if no one
// else holds it. Null empties the slot.
void v3d_CModEngObjPosHolder::SetPos(v3d_CFrmActor*, v3d_CEngPos* pos) {
    m_pos = pos;
}

v3d_CUtilPtr<v3d_CEngPos> v3d_CModEngObjPosHolder::GetPos(v3d_CFrmActor*) {
    return m_pos;
}

void v3d_CModEngObjPosHolder::DumpInfo(v3d_FrmLines& lines) {
    DumpPosInfo(lines);
}

void v3d_CModEngObjPosHolder::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjPosHolder;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"destroy", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Destroy); }},
    };
    // The own table is tried first, and only a command it does not hold goes on to the base with
    // its position commands.
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilPosBase::call(info, sender, cmd);
}

void v3d_CModEngObjPosHolder::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    SerializeHolder(*this, m_entry, ctx, &EngSer_PosPtr, m_pos);
}

void v3d_CModEngObjInstHolder::SetInst(v3d_CFrmActor*, v3d_CEngInst* inst) {
    m_inst = inst;
}

v3d_CUtilPtr<v3d_CEngInst> v3d_CModEngObjInstHolder::GetInst(v3d_CFrmActor*) {
    return m_inst;
}

void v3d_CModEngObjInstHolder::DumpInfo(v3d_FrmLines& lines) {
    DumpInstInfo(lines);
}

void v3d_CModEngObjInstHolder::call(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngObjInstHolder;
    static constexpr v3d_FrmCmdRow<Self> kRows[] = {
        {"destroy", [](Self& self, v3d_FrmCaller) { self.SetActorState(v3d_FrmActorState::Destroy); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd)) v3d_CModEngUtilInstBase::call(info, sender, cmd);
}

void v3d_CModEngObjInstHolder::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    SerializeHolder(*this, m_entry, ctx, &EngSer_InstPtr, m_inst);
}

void v3d_CModEngObjPos::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
}

void v3d_CModEngObjInst::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Finish();
    cfg.Register(m_entry);
}

void v3d_CModEngObjSelectPos::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr actor, actorInfo, name;
    bool enable = true;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(actor, actorInfo, "pos_actor", true, {});
    cfg.Require("pos_name", name).Get("enable", enable, true).Finish();
    cfg.Register(m_entry);
    m_pos = v3d_ModEngUtilSelectPosObj(actorInfo, this, v3d_FrmFindActorReq(scope, actorInfo, actor), name);
    // The enable flag acts on the engine position itself, not on this actor. As it defaults to
    // true, leaving out the key also switches on a position that was off before.
    if (m_pos) m_pos->SetEnable(enable);
}

void v3d_CModEngObjSelectInst::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CUtilStr actor, actorInfo, name;
    bool enable = true;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(actor, actorInfo, "inst_actor", true, {});
    cfg.Require("inst_name", name).Get("enable", enable, true).Finish();
    cfg.Register(m_entry);
    m_inst = v3d_ModEngUtilSelectInstObj(actorInfo, this, v3d_FrmFindActorReq(scope, actorInfo, actor), name);
    // The switch belongs to the position, so an instance without one is left as it is.
    if (m_inst && m_inst->GetPos() != nullptr) m_inst->GetPos()->SetEnable(enable);
}

void v3d_CModEngObjCreatePos::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    CreateConfig c;
    v3d_CFrmConfig cfg(*this, scope, param);
    c.Read(cfg);
    cfg.Register(m_entry);
    const v3d_CUtilPtr<v3d_CEngState> state =
        v3d_ModEngObjStateOf(*this, c.stateInfo, v3d_FrmFindActorReq(scope, c.stateInfo, c.state));
    // The actor is already registered at this point, so without a state it can still be found by
    // name, with an empty slot.
    if (!state) return;
    const v3d_CUtilPtr<v3d_CEngPosGen> gen = state->GetPosGen(c.posGenInfo, c.posGen);
    // Asked for, so that the resource is known to the state, but not attached.
    { const v3d_CUtilPtr<v3d_CEngModel> model = state->GetModel(c.modelInfo, c.model); }
    m_pos = state->NewPos(c.stateInfo, {});
    m_pos->SetEnable(c.enable);
    m_pos->SetPosGen(gen.Get());
    // The transformation is read once, here; later movement of the transformation actor is not
    // followed.
    m_pos->SetTransf(c.Transf(*this, scope));
}

void v3d_CModEngObjCreateInst::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    CreateConfig c;
    v3d_CFrmConfig cfg(*this, scope, param);
    c.Read(cfg);
    cfg.Register(m_entry);
    const v3d_CUtilPtr<v3d_CEngState> state =
        v3d_ModEngObjStateOf(*this, c.stateInfo, v3d_FrmFindActorReq(scope, c.stateInfo, c.state));
    if (!state) return;
    const v3d_CUtilPtr<v3d_CEngPosGen> gen = state->GetPosGen(c.posGenInfo, c.posGen);
    const v3d_CUtilPtr<v3d_CEngModel> model = state->GetModel(c.modelInfo, c.model);
    const v3d_CUtilPtr<v3d_CEngPos> pos = state->NewPos(c.stateInfo, {});
    pos->SetEnable(c.enable);
    pos->SetPosGen(gen.Get());
    m_inst = state->NewInst(c.stateInfo, {});
    m_inst->SetPos(pos.Get());
    m_inst->SetModelTex(model.Get(), {});
    // The local reference keeps the position valid while Transf runs another actor's code, even if
    // that code rebinds m_inst.
    pos->SetTransf(c.Transf(*this, scope));
}
