/// Single engine positions and instances as named actors, driven by the transformation, position and
/// instance vocabularies of their bases:
///
/// - "pos" and "inst" hold whatever a binding command ("set_posobj", "set_instobj", ...) gives them;
/// - "selectpos" and "selectinst" take a position or instance by name from another actor once, at
///   set-up, and switch it on or off ("enable", on by default);
/// - "createpos" makes a new position in an engine state; "createinst" a new position and a new
///   instance placed at it with a model and the model's own textures. Both start from the total
///   transformation of "transf_actor", or the identity.
///
/// Each holds one counted reference; the engine object lives as long as some holder keeps it. "destroy"
/// asks the owner to release the actor. A missing actor, state or object skips the steps that need it;
/// the only reports are the extractor's, the look-ups' and the checked object calls'. Main thread only.
#pragma once

#include "eng/interf/eng_inst.h"
#include "eng/interf/eng_pos.h"
#include "frm/actor/admin.h"
#include "mod/engobj/inst_base.h"
#include "util/base/ptr.h"

/// Holds a position; "set_pos", "set_posobj" rebind it.
class v3d_CModEngObjPosHolder : public v3d_CModEngUtilPosBase {
public:
    void SetPos(v3d_CFrmActor* requester, v3d_CEngPos* pos) override;
    v3d_CUtilPtr<v3d_CEngPos> GetPos(v3d_CFrmActor* requester) override;
    void DumpInfo(v3d_FrmLines& lines) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    /// The position base part, the registration and the held position.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

protected:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngPos> m_pos;
};

/// Holds an instance; "set_inst", "set_instobj" rebind it.
class v3d_CModEngObjInstHolder : public v3d_CModEngUtilInstBase {
public:
    void SetInst(v3d_CFrmActor* requester, v3d_CEngInst* inst) override;
    v3d_CUtilPtr<v3d_CEngInst> GetInst(v3d_CFrmActor* requester) override;
    void DumpInfo(v3d_FrmLines& lines) override;
    void call(V3D_FRM_SLOT_PARAMS()) override;
    /// The position base part, the registration and the held instance.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

protected:
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilPtr<v3d_CEngInst> m_inst;
};

class v3d_CModEngObjPos final : public v3d_CModEngObjPosHolder {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngObjInst final : public v3d_CModEngObjInstHolder {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngObjSelectPos final : public v3d_CModEngObjPosHolder {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

class v3d_CModEngObjSelectInst final : public v3d_CModEngObjInstHolder {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

/// The model read from "model" is fetched and let go without being attached to the position.
class v3d_CModEngObjCreatePos final : public v3d_CModEngObjPosHolder {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};

/// Keeps no reference to the position it makes: the instance does.
class v3d_CModEngObjCreateInst final : public v3d_CModEngObjInstHolder {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
};
