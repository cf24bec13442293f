#include "mod/core/factory_actor.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/config.h"
#include "frm/actor/create.h"

void v3d_CModCoreFactory::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    m_scope = scope;
    v3d_CFrmConfig cfg(*this, scope, param);
    cfg.Name().Register(m_entry);
    cfg.ExtractStr(m_typeName, m_typeInfo, "type", true, {});
    cfg.Require("param", m_param).Finish();
}

v3d_FrmActorPtr v3d_CModCoreFactory::actorCallAdmin(V3D_FRM_SLOT_PARAMS(, v3d_CFrmAdmin* adm)) {
    if (cmd == "create") {
        if (adm == nullptr) return nullptr;
        // Held apart, so that the new actor's set-up may change the factory.
        const v3d_CUtilStr typeName = m_typeName, typeInfo = m_typeInfo;
        const v3d_CUtilQlmChunkPtr param = m_param;
        return v3d_FrmCreateActor(adm->GetEnv(), typeInfo, typeName, adm, param.Get());
    }
    return v3d_CFrmActor::actorCallAdmin(info, sender, cmd, adm);
}

void v3d_CModCoreFactory::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    if (cmd == "set_type") {
        m_typeName = param;
        m_typeInfo = GetName();
        return;
    }
    v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModCoreFactory::callChunk(V3D_FRM_SLOT_PARAMS(, v3d_CUtilQlmChunk* param)) {
    if (cmd == "set_param") {
        m_param = param;
        return;
    }
    v3d_CFrmActor::callChunk(info, sender, cmd, param);
}

void v3d_CModCoreFactory::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_typeName, m_typeInfo, m_param);
}
