/*
 * Gets its child by sending a command to another actor instead of naming a type. The factory is
 * looked up once, during InitActor, so it must be registered in the scope before this actor is set
 * up.
 */
#include "mod/core/create.h"

#include "frm/actor/actor_ser.h"
#include "frm/actor/admin_ser.h"
#include "frm/actor/call_helpers.h"
#include "frm/actor/config.h"

void v3d_CModCoreCreate::InitActor(v3d_CFrmAdmin* scope, v3d_CUtilQlmChunk* param) {
    v3d_CFrmConfig cfg(*this, scope, param);
    v3d_CUtilStr factoryName, factoryInfo, childName, childInfo;
    cfg.ExtractStr(factoryName, factoryInfo, "factory", true, {});
    cfg.ExtractStr(childName, childInfo, "child_name", true, {});
    cfg.Finish();
    // The keys are checked even without a scope, but then there is nowhere to find the factory or
    // register a child.
    if (scope == nullptr) return;

    v3d_CFrmActor* factory = scope->FindActorReq(factoryInfo, factoryName);
    // A factory that was not found is passed on as null, and m_child then stays empty.
    m_child = v3d_FrmCallActorAdmin(GetMsgHandler(), factoryInfo, factory, this, "create", scope);
    scope->Register(childInfo, m_childEntry, childName, m_child.Get());
}

void v3d_CModCoreCreate::Serialize(v3d_CCompSerCtx& ctx, const v3d_CUtilStr& info) {
    SerializeBase(ctx, info);
    v3d_CompSer(ctx, GetName(), m_childEntry, m_child);
}
