/// The transformation holder ("mod_engobj.transf") and the two producers ("mod_engobj.producetransf",
/// "mod_engobj.produceactor").
///
///     type "mod_engobj.transf"         param { name "spot" }
///     type "mod_engobj.producetransf"  param { name "spawn" producer "pool" transf_actor "spot" }
///     type "mod_engobj.produceactor"   param { name "hire" producer "pool" cmd "set_home" param_actor "spot" }
///
/// The holder keeps one transformation (all-zero after set-up) behind the whole transformation
/// vocabulary; its total transformation is the same, a jump changes nothing, and "destroy" asks its
/// owner to remove it. A producer asks its producer actor for a new actor with `actorCall` "produce";
/// "producetransf" places it with "set_transf" at the total transformation of its transformation
/// actor, "produceactor" sends it its command with the parameter actor. `actorCall` "produce" answers
/// the new actor, `call` "produce" lets it go.
///
/// Every reference to another actor is watched, not owned: a producer or source that dies makes
/// "produce" answer null or skips placing. Missing keys and names are reported at set-up.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "mod/engbase/transf_base.h"
#include "util/base/eye.h"
#include "util/base/ptr.h"
#include "util/base/str.h"

class v3d_CModEngObjTransf final : public v3d_CModEngUtilTransfBase {
public:
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;

    v3d_FrmTranslQuatf GetTransf(v3d_CFrmActor* requester) override;
    void UpdateTransf(v3d_CFrmActor* requester, const v3d_FrmTranslQuatf& transf) override;

private:
    v3d_CFrmAdminEntry m_entry;
    v3d_FrmTranslQuatf m_transf{};
};

/// What both producers share: the producer actor, asked with `actorCall` "produce" for each new actor,
/// and the source actor the new one is readied with; "set_producer" and the class's own command replace
/// them. Both are watched: a source that has died is handed on as null.
class v3d_CModEngObjProducerBase : public v3d_CFrmActor {
public:
    v3d_FrmActorPtr actorCall(V3D_FRM_SLOT_PARAMS()) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    void callActor(V3D_FRM_SLOT_PARAMS(, v3d_CFrmActor* param)) override;

protected:
    /// `setSourceCmd` is the command that replaces the source actor; a literal.
    explicit v3d_CModEngObjProducerBase(const char* setSourceCmd) noexcept : m_setSourceCmd(setSourceCmd) {}

    /// Readies the new actor with the source (held for the call), which may be null.
    virtual void Prepare(v3d_CFrmActor& made, v3d_CFrmActor* source) = 0;

    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilEye<v3d_CFrmActor> m_producer;
    v3d_CUtilEye<v3d_CFrmActor> m_source;

private:
    v3d_FrmActorPtr Produce();

    const char* m_setSourceCmd;
};

/// Places the new actor with "set_transf" at the total transformation of its source, "transf_actor".
class v3d_CModEngObjProduceTransf final : public v3d_CModEngObjProducerBase {
public:
    v3d_CModEngObjProduceTransf() noexcept : v3d_CModEngObjProducerBase("set_transf_actor") {}

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

private:
    void Prepare(v3d_CFrmActor& made, v3d_CFrmActor* source) override;
};

/// Sends the new actor its command, "cmd", with its source, "param_actor", as the parameter.
class v3d_CModEngObjProduceActor final : public v3d_CModEngObjProducerBase {
public:
    v3d_CModEngObjProduceActor() noexcept : v3d_CModEngObjProducerBase("set_param_actor") {}

    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;

private:
    void Prepare(v3d_CFrmActor& made, v3d_CFrmActor* source) override;

    v3d_CUtilStr m_cmd;
};
