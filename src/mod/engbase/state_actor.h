/// The engine state actor ("mod_engbase.state") and its state holder ("mod_engbase.state_hol").
///
///     type "mod_engbase.state"
///     param { name "state_world" statefactory_actor "sf" statefactory_cmd "create_stateobj" ref_res "" }
///
/// At set-up the actor asks the "statefactory_actor" for a state with the object call
/// "statefactory_cmd" and keeps it in a holder together with a response registry bound to it and an
/// object-tree manager; it hands the three out ("get_stateobj", "get_respobj", "get_treemgrobj"),
/// advances the state's clocks by the frame time in every step, answers the state's type code to
/// `intCall` "get_answer_to_ultimate_question" (0 without a state) and writes the state's reference
/// block into a file on `callStr` "store_ref_into_file". "ref_res" (optional) names the reference state
/// resource that the state loads and clients replay.
///
/// The holder is a serializable component, not an actor: the state's owner reference points at it,
/// and a saved game recreates it by its type name, the actor's type with "_hol" appended. Reading it
/// asks the state factory actor for a fresh state (without sender), then fills it, the registry with
/// its responders and the tree manager from the stream, each exactly once.
///
/// Ownership: the actor owns the holder; the holder owns the state, the registry and the tree manager
/// and releases them in the order tree manager, registry, state. The state's owner link and the
/// holder's link to the state factory actor are weak.
///
/// Failure: missing keys and a missing factory actor are reported with their positions; a factory
/// that answers no state or an object of another class leaves the holder with no state, registry or
/// tree manager: the object calls answer none, the step does nothing, and "store_ref_into_file" leaves
/// an empty file. File errors are reported by the file stream. Writing a holder whose state factory
/// actor was not given to the serialization throws "actor_not_given"; the context throws its own
/// errors. The actor is active after set-up.
#pragma once

#include "eng/interf/eng_state.h"
#include "eng/interf/state_pre_ser.h"
#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "frm/actor/env.h"
#include "frm/eng/tree/tree_mgr.h"
#include "mod/engbase/resp_registry.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEngBaseStateHol final : public v3d_CEngStatePreSer {
public:
    ~v3d_CModEngBaseStateHol() override;

    void SetCompType(const v3d_CUtilStr& typeName, const v3d_CUtilStr& typeVersion) override;
    void GetCompType(v3d_CUtilStr& typeName, v3d_CUtilStr& typeVersion) const override;
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    /// What the state actor fills in before the first `CreateState`.
    void Init(v3d_CFrmEnv* env, const v3d_CUtilStr& actorName, const v3d_CUtilStr& info, v3d_CFrmActor* factoryActor,
              const v3d_CUtilStr& factoryCmd);
    /// Asks the state factory actor for a state (sender may be null); a state answered replaces
    /// everything held, none clears it.
    void CreateState(v3d_CFrmActor* sender);

    v3d_CEngState* GetState() const noexcept { return m_state.Get(); }
    v3d_CModEngUtilResp* GetResp() const noexcept { return m_resp.Get(); }
    v3d_CEngFrmTreeMgr* GetTreeMgr() const noexcept { return m_treeMgr.Get(); }

private:
    v3d_CUtilStr m_typeName;
    v3d_CUtilStr m_typeVersion;
    v3d_CUtilPtr<v3d_CFrmEnv> m_env;
    v3d_CUtilStr m_actorName;
    v3d_CUtilStr m_info;
    v3d_CUtilEye<v3d_CFrmActor> m_factoryActor;
    v3d_CUtilStr m_factoryCmd;
    v3d_CUtilPtr<v3d_CEngState> m_state;
    v3d_CUtilPtr<v3d_CModEngUtilResp> m_resp;
    v3d_CUtilPtr<v3d_CEngFrmTreeMgr> m_treeMgr;
};

class v3d_CModEngBaseState final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void Action(float frameTime) override;
    int intCall(V3D_FRM_SLOT_PARAMS()) override;
    v3d_FrmObjPtr objCall(V3D_FRM_SLOT_PARAMS()) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    /// The actor base, the scope, the name registration and the holder with its content.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

    /// Null before set-up.
    v3d_CModEngBaseStateHol* GetHolder() const noexcept { return m_holder.Get(); }
    v3d_CEngState* GetState() const noexcept { return m_holder ? m_holder->GetState() : nullptr; }

private:
    void StoreRefIntoFile(const v3d_CUtilStr& path, v3d_CFrmActor* sender);

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CModEngBaseStateHol> m_holder;
};
