/*
 * Has another actor make an engine state and keeps it in one holder together with its responder
 * registry and tree manager, so that the three are created, saved and restored as a unit. The
 * actor advances the state each step, hands out the three objects and can write the state's block
 * to a file. The holder needs `Init` before `CreateState`, which uses the factory actor and
 * command stored there. Reading a saved holder makes a fresh state first and then fills it.
 */
#include "mod/engbase/state_actor.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/cmd_table.h"
#include "frm/actor/config.h"
#include "mod/engbase/obj_actor.h"
#include "util/stream/cached_file.h"

// ---- holder

v3d_CModEngBaseStateHol::~v3d_CModEngBaseStateHol() {
    // Releases in the reverse order of creation; the state goes last because the registry was
    // given it.
    m_treeMgr = nullptr;
    m_resp = nullptr;
    m_state = nullptr;
}

void v3d_CModEngBaseStateHol::SetCompType(const v3d_CUtilStr& typeName, const v3d_CUtilStr& typeVersion) {
    m_typeName = typeName;
    m_typeVersion = typeVersion;
}

void v3d_CModEngBaseStateHol::GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const {
    typeName = m_typeName;
    typeVersion = m_typeVersion;
}

void v3d_CModEngBaseStateHol::Init(v3d_CFrmEnv* env, const v3d_CUtilStr& actorName, const v3d_CUtilStr& info,
                                   v3d_CFrmActor* factoryActor, const v3d_CUtilStr& factoryCmd) {
    m_env = env;
    m_actorName = actorName;
    m_info = info;
    m_factoryActor = factoryActor;
    m_factoryCmd = factoryCmd;
}

// Leaves either all three objects or none: if the factory gives no state, the registry and tree
// manager of an earlier one are dropped too. The sender is null when called from `Serialize`.
void v3d_CModEngBaseStateHol::CreateState(v3d_CFrmActor* sender) {
    v3d_CUtilMsgHandler* handler = m_env ? m_env->GetMsgHandler() : nullptr;
    m_state = FrmActorUtil_CallObj<v3d_CEngState>(handler, m_info, m_factoryActor.Get(), sender, m_factoryCmd);
    if (!m_state) {
        m_treeMgr = nullptr;
        m_resp = nullptr;
        return;
    }
    m_state->SetOwnerEye(this);
    m_resp = new v3d_CModEngUtilResp;
    m_resp->SetState(m_state.Get());
    m_treeMgr = new v3d_CEngFrmTreeMgr(handler, v3d_FrmGetActorName(sender), m_env ? m_env->GetResMgr() : nullptr);
}

// Reading and writing run through the same calls, so their order is the stored format. The
// environment and the factory actor come early because `CreateState` needs them when reading.
void v3d_CModEngBaseStateHol::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr&) {
    // A copy, because reading overwrites `m_actorName` while this text serves as the info of the
    // same call.
    const v3d_CUtilStr known = m_actorName;
    v3d_CompSerStr(ctx, known, m_actorName);
    // Taken after the name is read, so the steps below report under the restored name.
    const v3d_CUtilStr info = m_actorName;
    v3d_CompSerObjRef(ctx, info, m_env);
    v3d_CompSerStr(ctx, info, m_info);
    v3d_FrmSerActorEye(ctx, info, m_factoryActor);
    v3d_CompSerStr(ctx, info, m_factoryCmd);
    v3d_FrmSerCheckGiven(ctx, info, m_factoryActor.Get());

    v3d_CUtilStr refInfo, refName;
    // Writing takes the reference from the existing state; reading makes the state here and gets
    // the reference from the stream just below.
    if (ctx.IsWriting()) {
        if (m_state) m_state->GetRefStateRes(refInfo, refName);
    } else {
        CreateState(nullptr);
    }
    v3d_CompSer(ctx, info, refInfo, refName);
    // The reference is set before the state's content is read, the same order as in `InitActor`,
    // where it directly follows creation.
    if (!ctx.IsWriting() && m_state) m_state->SetRefStateRes(refInfo, refName);

    // The saved holder may have had no state; then nothing of it follows.
    bool hasState = m_state != nullptr;
    // Reading replaces the local value with the saved one. If the holder was saved without a state
    // but the factory now makes one, the flag turns from true to false and the fresh state stays
    // as created.
    v3d_CompSerBool(ctx, info, hasState);
    if (!hasState) return;
    // The state already exists in both directions, so its content is read into that object and no
    // new one is made.
    v3d_CompSerKnownObj(ctx, info, m_state.Get());
    // The registry's content is its state reference and its responders, read back once through
    // `AddEntry`; the registry read replaces the fresh one.
    v3d_CompSerRespObj(ctx, info, m_resp);
    v3d_CompSerSubObj(ctx, info, m_treeMgr, true);
}

// ---- actor

void v3d_CModEngBaseState::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CUtilStr factoryPath, factoryInfo, factoryCmd, refRes, refInfo;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name();
    cfg.ExtractStr(factoryPath, factoryInfo, "statefactory_actor", true, {});
    cfg.Require("statefactory_cmd", factoryCmd);
    cfg.ExtractStr(refRes, refInfo, "ref_res", false, {});
    cfg.Finish();
    cfg.Register(m_entry);
    v3d_CFrmActor* factoryActor = v3d_FrmFindActorReq(scope, factoryInfo, factoryPath);

    m_holder = new v3d_CModEngBaseStateHol;
    // For an actor type "a.b" the holder's type is "a.b_hol", with the actor's own version.
    m_holder->SetCompType(GetTypeName() + "_hol", GetTypeVersion());
    m_holder->Init(GetEnv(), GetName(), factoryInfo, factoryActor, factoryCmd);
    // Passing the actor as sender puts its name into the tree manager's info.
    m_holder->CreateState(this);
    if (v3d_CEngState* state = m_holder->GetState()) state->SetRefStateRes(refInfo, refRes);
    // The actor becomes active even if no state was made; `Action` and the command rows test for
    // that.
    SetActorState(v3d_FrmActorState::Active);
}

void v3d_CModEngBaseState::Action(float frameTime) {
    if (v3d_CEngState* state = GetState()) state->AdvanceTime(frameTime);
}

int v3d_CModEngBaseState::intCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseState;
    static constexpr v3d_FrmValueRow<Self, int> kRows[] = {
        {"get_answer_to_ultimate_question",
         [](Self& self, v3d_FrmCaller) {
             v3d_CEngState* state = self.GetState();
             return state != nullptr ? state->GetAnswer() : 0;
         }},
    };
    int answer = 0;
    // Success is told apart from the value, so an answer of 0 for a missing state is returned as
    // it is, and only an unknown command goes to the base class.
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::intCall(info, sender, cmd);
}

v3d_FrmObjPtr v3d_CModEngBaseState::objCall(V3D_FRM_SLOT_PARAMS()) {
    using Self = v3d_CModEngBaseState;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmObjPtr> kRows[] = {
        {"get_stateobj",
         [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr {
             // The holder is null before set-up, and the answer is then null as well.
             return self.m_holder ? self.m_holder->GetState() : nullptr;
         }},
        {"get_respobj",
         [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr { return self.m_holder ? self.m_holder->GetResp() : nullptr; }},
        {"get_treemgrobj",
         [](Self& self, v3d_FrmCaller) -> v3d_FrmObjPtr {
             return self.m_holder ? self.m_holder->GetTreeMgr() : nullptr;
         }},
    };
    v3d_FrmObjPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer)) return answer;
    return v3d_CFrmActor::objCall(info, sender, cmd);
}

void v3d_CModEngBaseState::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModEngBaseState;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"store_ref_into_file", [](Self& self, v3d_FrmCaller caller,
                                   const v3d_CUtilStr& path) { self.StoreRefIntoFile(path, caller.sender); }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModEngBaseState::StoreRefIntoFile(const v3d_CUtilStr& path, v3d_CFrmActor* sender) {
    // The sender's name is the info for file messages, so a failure points to whoever asked for
    // the file.
    const v3d_CUtilPtr<v3d_CUtilCachedFile> file(new v3d_CUtilCachedFile(GetMsgHandler(), v3d_FrmGetActorName(sender),
                                                                         {}, path, v3d_UtilFileFlag::Output,
                                                                         v3d_CUtilCachedFile::kDefaultCacheSize));
    if (!file->IsOpen()) return;
    // The file is already open for output at this point; without a state it is closed with nothing
    // written to it.
    if (v3d_CEngState* state = GetState()) state->WriteStateBlock(*file);
    file->Close();
}

// Base data, scope and entry come before the holder in both directions. The holder is stored as an
// object of its own, with its own `Serialize`.
void v3d_CModEngBaseState::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry);
    if (ctx.IsWriting()) {
        v3d_CompSerWriteObj(ctx, GetName(), m_holder.Get(), true);
        return;
    }
    const v3d_CUtilPtr<v3d_CCompSerObj> read = v3d_CompSerReadObj(ctx, GetName());
    // Replaces the holder as a whole. `CreateState` is not called here because the holder does so
    // itself while being read.
    m_holder = v3d_CompObjCast<v3d_CModEngBaseStateHol>(ctx.GetMsgHandler(), GetName(), read.Get());
}
