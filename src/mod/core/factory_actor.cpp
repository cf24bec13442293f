#include "mod/core/factory_actor.h"

#include "comp/state/ser_helpers.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/cmd_table.h"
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
    using Self = v3d_CModCoreFactory;
    static constexpr v3d_FrmValueRow<Self, v3d_FrmActorPtr, v3d_CFrmAdmin*> kRows[] = {
        {"create",
         [](Self& self, v3d_FrmCaller, v3d_CFrmAdmin* scope) -> v3d_FrmActorPtr {
             if (scope == nullptr) return nullptr;
             // Held apart, so that the new actor's set-up may change the factory.
             const v3d_CUtilStr typeName = self.m_typeName, typeInfo = self.m_typeInfo;
             const v3d_CUtilQlmChunkPtr param = self.m_param;
             return v3d_FrmCreateActor(scope->GetEnv(), typeInfo, typeName, scope, param.Get());
         }},
    };
    v3d_FrmActorPtr answer;
    if (v3d_FrmRunValue(kRows, *this, {info, sender}, cmd, answer, adm)) return answer;
    return v3d_CFrmActor::actorCallAdmin(info, sender, cmd, adm);
}

void v3d_CModCoreFactory::callStr(V3D_FRM_SLOT_PARAMS(, const v3d_CUtilStr& param)) {
    using Self = v3d_CModCoreFactory;
    static constexpr v3d_FrmCmdRow<Self, const v3d_CUtilStr&> kRows[] = {
        {"set_type",
         [](Self& self, v3d_FrmCaller, const v3d_CUtilStr& type) {
             self.m_typeName = type;
             self.m_typeInfo = self.GetName();
         }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callStr(info, sender, cmd, param);
}

void v3d_CModCoreFactory::callChunk(V3D_FRM_SLOT_PARAMS(, v3d_CUtilQlmChunk* param)) {
    using Self = v3d_CModCoreFactory;
    static constexpr v3d_FrmCmdRow<Self, v3d_CUtilQlmChunk*> kRows[] = {
        {"set_param", [](Self& self, v3d_FrmCaller, v3d_CUtilQlmChunk* chunk) { self.m_param = chunk; }},
    };
    if (!v3d_FrmRunCmd(kRows, *this, {info, sender}, cmd, param)) v3d_CFrmActor::callChunk(info, sender, cmd, param);
}

void v3d_CModCoreFactory::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_scope, m_entry, m_typeName, m_typeInfo, m_param);
}
