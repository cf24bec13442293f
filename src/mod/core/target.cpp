#include "mod/core/target.h"

v3d_CFrmActor* v3d_ModCoreFindTarget(const v3d_CFrmAdmin* scope, const v3d_CUtilStr& info, const v3d_CUtilStr& name) {
    return scope != nullptr ? scope->FindActorReq(info, name) : nullptr;
}

void v3d_ModCoreSendCall(v3d_CFrmActor* target, v3d_CUtilStr info, v3d_CFrmActor* sender, v3d_CUtilStr cmd) {
    const v3d_CFrmActorHold held(target);
    if (held) held->call(info, sender, cmd);
}
