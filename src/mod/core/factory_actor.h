/// The actor factory actor ("mod_core.factory"): makes a new actor of its configured type and
/// parameter chunk each time it is asked.
///
///     type "mod_core.factory"
///     param { name "spawner" type "mod_core.switch" param { name "s" target "t" cmd_on "a" cmd_off "b" } }
///
/// `actorCallAdmin` "create" answers the new actor, counted, set up in the caller's scope (null
/// without a scope, or when the creation fails, which the creation reports); the factory keeps no
/// reference to it. `callStr` "set_type" replaces the type (the factory's name then locates the
/// creation's reports) and `callChunk` "set_param" the parameter chunk.
#pragma once

#include "frm/actor/actor.h"
#include "frm/actor/admin.h"
#include "util/base/ptr.h"
#include "util/base/str.h"
#include "util/quilm/tree.h"

class v3d_CModCoreFactory final : public v3d_CFrmActor {
public:
    void InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) override;
    v3d_FrmActorPtr actorCallAdmin(V3D_FRM_SLOT_PARAMS(, v3d_CFrmAdmin* adm)) override;
    void callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) override;
    void callChunk(V3D_FRM_SLOT_PARAMS(, v3d_CUtilQlmChunk* param)) override;
    /// The scope, the name registration, the type name and its position, and the parameter chunk.
    void Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) override;

private:
    v3d_CUtilPtr<v3d_CFrmAdmin> m_scope;
    v3d_CFrmAdminEntry m_entry;
    v3d_CUtilStr m_typeName;
    v3d_CUtilStr m_typeInfo;
    v3d_CUtilQlmChunkPtr m_param;
};
